#pragma once
// The web-address label of the about and notice boxes: its address from the
// language texts, and the click that opens it in the browser.

#include "platform/forms/form.h"

#include <QString>

namespace SmallWindows {

// The colour of the web-address label's text.
constexpr int32_t kLinkBlue = 0xFF0000;

// The built-in address: the phone model's page (948) for "KV62", else the
// general one (959).
int webAddressTextId(bool ignoreCase);

// Opens the label's address under the hourglass, with ".html" appended when
// the phone model is "KV62" (compared without regard to case when asked).
// Only http and https addresses are opened; every failure is ignored.
void openWebAddressLabel(forms::Form& form, const QString& caption, bool ignoreCase);

} // namespace SmallWindows
