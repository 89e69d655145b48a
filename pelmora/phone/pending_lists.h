#pragma once
// Mobile: the pending-transfer lists. While saving is deferred, a writer of a
// single entry marks the entry's row with what is to be done (TransferMode 1
// write, 2 delete; TransferNew 1 Outlook, 2 phone), commits it and appends a
// full copy to the calendar or contact list; a queued delete then drops the
// queued rows it has made unnecessary. The transfers carry a list out in
// queue order.

#include "platform/adodb/recordset.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Mobile {

enum class Target : int16_t { Outlook = 1, Phone = 2 };

// Temporary ids of queued entries that do not exist yet on their target.
// They carry a letter, so that they never equal a phone index or an Outlook
// id that another queued or grid row holds.
bool isTemporaryID(const QString& id);
// The next temporary id of `counter`; the counter advances by one (past
// 32767 it fails with an overflow error).
QString nextTemporaryID(int16_t& counter);
// True when a calendar EntryID names no phone place: empty, "0", "-1" (a new
// row) or a temporary id.
bool hasNoPhoneIndex(const QString& entryID);

// Temporary ids of a new appointment queued for Outlook: EntryID when it is
// empty or the entry is not on the phone, and UID when it is empty. Not
// committed.
void AssignCalendarTempIDs(adodb::Recordset& table);
// A temporary EntryID for a queued contact whose EntryID is empty (a Null
// one stays). Not committed.
void AssignContactTempID(adodb::Recordset& table);

// A write of the current row to `target`, queued: the row gets TransferMode
// 1 and TransferNew, is committed, and its copy is appended to `pending`;
// the Save tool is enabled.
void QueueWrite(adodb::Recordset& table, adodb::Recordset& pending, Target target);
// A delete of the current row on `target`, queued the same way (TransferMode
// 2); the copy names the other side as the one that stays, the consistency
// check runs, and the Save tool follows the list's row count. A table that
// stands on no row queues nothing.
void QueueDelete(adodb::Recordset& table, adodb::Recordset& pending, Target target);

// Consistency checks after a queued delete (the list's current row): the
// queued rows of the same entry for the same target that the delete makes
// unnecessary are dropped. The calendar check compares UID with the key
// (byUID not 0) or EntryID; the contact check compares EntryID, or MobileID
// when the key is empty. Errors are reported ("Mobile", the check's name).
void vcalSaveKontrolle(adodb::Recordset& pending, const QString& key, int16_t byUID);
void vcardSaveKontrolle(adodb::Recordset& pending, const QString& key);

// A table of the program; error 91 when it was never made.
adodb::Recordset& existing(const std::shared_ptr<adodb::Recordset>& table);

// "PLMSave" of the band "PLMTools".
void setSaveTool(bool enabled);

} // namespace Mobile
