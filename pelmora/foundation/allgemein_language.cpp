#include "pelmora/foundation/allgemein_language.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/sprachenstrings.h"
#include "platform/locale/localeinfo.h"

namespace Allgemein {

void setStartLanguage()
{
    trappedVoid("Allgemein", "setStartLanguage", [] {
        auto& p = prog();
        // The language part of the user's locale id; a sort id above it
        // does not change the language.
        const uint32_t language = locale::GetUserDefaultLCID() & 0xFFFF;
        if (p.Sprache.size() <= 1) {
            const QString hex = QString::number(language, 16).toUpper();
            p.Sprache = hex.size() >= 4 ? hex : u'0' + hex;
        }
        // Only a code of the libraries' form goes into a path; anything else
        // loads nothing, which falls back to English.
        p.LanguageLibraryPath =
            SprachenStrings::isLanguageCode(p.Sprache) ? SprachenStrings::libraryPath(p.Sprache) : QString();
        SprachenStrings::LoadLanguageTexts();
    });
}

} // namespace Allgemein
