#pragma once
// The writers of single entries to the phone: a calendar row as a vCalendar
// text at its storage index, a contact row as a vCard file of the phone
// book. Each acts at once when SaveTyp is 1 or a pending list is being
// carried out, and otherwise queues the row in its pending list.

#include "platform/adodb/recordset.h"
#include "platform/errors/vberror.h"

#include <QString>

namespace Mobile {

// How a calendar write ended.
enum class CalendarWrite {
    Done,    // written (and logged), or queued
    Refused, // the phone refused the entry's text; logged as a failed row of the entry
    Failed,  // nothing written (the phone step failed or an error, reported)
};

// Writes or queues the calendar table's current row. A refused text is the
// entry's own failure: the phone link is fine and later entries may go on.
CalendarWrite WriteCalendarEntry(adodb::Recordset& table);

// Writes or queues the calendar table's current row. True when it was
// written (and logged) or queued.
bool SendSingleEntry(adodb::Recordset& table);

// How an immediate contact write ended.
enum class ContactWrite {
    Done,           // written (and logged), or queued
    Refused,        // the file store did not take it; logged as a failed row when it said why
    Failed,         // an error, logged as a failed row
    NameNotLearned, // written, but the phone's name of the new contact is unknown (logged)
};

// The contact write with its outcome; `learnName` asks for the phone's file
// name of a new contact, kept in MobileID. The row keeps its full field values.
ContactWrite WriteContactEntry(adodb::Recordset& table, bool learnName);

// Writes or queues the contact table's current row. True when it was written
// (and, when asked and needed, its name learned) or queued. A failure
// outside a pending list clears the grid of the current view.
bool SendSinglevCardEntry(adodb::Recordset& table, bool learnName);

// Appends the transfer-log row of a phone write or delete of the table's
// current row: Transfer "Mobile", Action language text `action`.
void LogPhoneTransfer(adodb::Recordset& table, const vb::Error& error, int action, const QString& proc);
// A write the phone did not take (`modul`, `proc`: the phone call that
// failed). Within a list or an auto-sync it is the entry's failed transfer:
// a box says what failed (the transfer log shows none there) and the log row
// what the phone's answer means, never a program error. A single write
// reports it through the error routine.
void LogFailedPhoneWrite(adodb::Recordset& table, const vb::Error& error, const QString& modul,
                         const QString& proc, const QString& writer, bool overExisting = false);
// Action text 530 ("changed") for an edited row or one written over the
// phone's entry of it, else 529 ("created").
int writeActionText(const adodb::Recordset& table, bool overExisting = false);
// Drops an edit that a failed step left on the current row, so that no
// later move commits half of it.
void dropPendingEdit(adodb::Recordset& table) noexcept;

} // namespace Mobile

namespace ATC {

// Gives a vCalendar text to the phone at the index that `fileName` names
// ("12.vcs": 12). With `replace` the entry at that index is deleted first,
// and put back when the new text is refused. False without a message when
// the phone information was not read; a phone error is reported ("ATC",
// "ATCWriteAppointment"), but with `refused` given, a refusal of the text
// itself (a character or a length the phone does not take) is handed back
// there instead, and with `failed` given any other error is handed back there.
bool ATCWriteAppointment(const QString& text, const QString& fileName, bool replace,
                         vb::Error* refused = nullptr, vb::Error* failed = nullptr);

} // namespace ATC
