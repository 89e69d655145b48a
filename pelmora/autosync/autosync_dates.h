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

} // namespace AutoSync
