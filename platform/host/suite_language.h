#pragma once
// The suite's language as the host shows it: its texts, and the window
// toolkit's own texts beside them.

#include <cstdint>

namespace host {

// The Language of the suite's key; 0 when it has none.
uint16_t suiteLanguage();

// The toolkit's own texts (box buttons, file dialogs) in the language the
// host's texts are shown in: the suite's language where the host's string
// tables hold it, else English. The host calls it at its start.
void useSuiteLanguage();

} // namespace host
