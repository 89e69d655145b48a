#pragma once
// Allgemein.FilterDialString: a phone-call entry's number cut down to the
// characters a phone can dial.

#include <QString>

namespace Allgemein {

// Keeps "*", "#", "?", "+" and the digits, in their order; `text` holds the
// result too.
QString FilterDialString(QString& text);

} // namespace Allgemein
