#pragma once
// Allgemein.MobileEntriesPruefung: when the phone holds more calendar
// entries than the spare places allow, the user is told and the spare
// places are lowered to what is left (also in the options dialog's box).

namespace Allgemein {

void MobileEntriesPruefung();

} // namespace Allgemein
