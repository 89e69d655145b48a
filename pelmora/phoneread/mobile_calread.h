#pragma once
// Mobile / ATC: the interactive read of the phone's calendar through the
// phone-command interface, one storage index at a time.

#include <QString>

#include <cstdint>

namespace Mobile {

// The user's read: progress window, phone information, the read, and the
// notice about unreadable entries. True when the calendar was read.
bool vCalReadMobile(int16_t quiet);
// The read with the read-error budget renewed around it, and the status bar.
bool GetMobileEntries();

} // namespace Mobile

namespace ATC {

// Every index of MobileIndexRange into CalendarGridRecordset. True after a
// complete read (every index attempted and read, no cancel).
bool ATCGetMobileEntries();
// One index: True with its text, with the empty text for an empty place, or
// with the placeholder entry for a failure within MaxError; False when the
// read was not possible or the failure ends the read.
bool ATCGetSingleMobileEntry(QString& text, int32_t index);

} // namespace ATC
