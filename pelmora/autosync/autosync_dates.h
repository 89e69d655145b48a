#pragma once
// The sync window of a calendar run.

#include "platform/adodb/recordset.h"
#include "platform/oledate/oledate.h"

namespace AutoSync {

enum class RunKind { Interactive, SilentBoth, SilentCal };

// The window the settings give a run of `kind`; false when the settings
// leave the window as it is.
bool windowFor(RunKind kind, oledate::Date& start, oledate::Date& end);

// The days the phone's entries of the calendar table cover (the window of
// a run that writes the phone into Outlook); unchanged without any.
void spanOfPhoneEntries(adodb::Recordset& table, oledate::Date& start, oledate::Date& end);

// While it lives, the sync window is the span of the phone's entries in
// `table`, so that a run writing the phone into Outlook reads Outlook over
// those days and finds the entries already there; the run's own window
// comes back when it goes.
class PhoneEntriesWindow {
public:
    explicit PhoneEntriesWindow(adodb::Recordset& table);
    ~PhoneEntriesWindow();
    PhoneEntriesWindow(const PhoneEntriesWindow&) = delete;
    PhoneEntriesWindow& operator=(const PhoneEntriesWindow&) = delete;

private:
    oledate::Date m_start;
    oledate::Date m_end;
};

} // namespace AutoSync
