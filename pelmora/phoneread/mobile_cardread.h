#pragma once
// Mobile: the interactive read of the phone book, one vCard file of the
// phone's file store per contact.

#include <cstdint>

namespace Mobile {

// The user's read: progress window, phone information, the read. True when
// the phone book was read.
bool vCardReadMobile(int16_t quiet);
// Every file of the phone book's folder into ContactGridRecordset. True
// after a complete read (every listed file gave a contact, no cancel).
// `keepGrid` leaves the contact grid without a rebind.
bool GetMobileVCardEntries(bool keepGrid);

} // namespace Mobile
