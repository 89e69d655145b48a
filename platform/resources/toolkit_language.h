#pragma once
// The window toolkit's own texts (the standard buttons of message boxes,
// the file dialogs' labels, buttons and columns) in the language of the
// program's texts, from the translations the system installs with the
// toolkit.

#include <QString>

#include <cstdint>

namespace resources {

// Shows the toolkit's texts in the language of a language identifier
// (0x0407 German, 0x0C0A Spanish): its translations where they are
// installed, with the language's locale as the default one (file types,
// month names), else English and the system's locale, as for 0 and for
// English. Replaces the language given before; without an application
// nothing changes. True when a translation was loaded.
bool useToolkitLanguage(uint16_t langId);

// The English name of the language of a language identifier ("German" for
// 0x0407); empty for one the toolkit does not know.
QString languageName(uint16_t langId);

} // namespace resources
