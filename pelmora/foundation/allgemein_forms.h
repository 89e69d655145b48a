#pragma once
// The window helpers of the Allgemein module that need no window header.

#include <QString>

namespace Allgemein {

// True when a loaded window has exactly this name (case matters).
bool Check4Form(const QString& name);

} // namespace Allgemein
