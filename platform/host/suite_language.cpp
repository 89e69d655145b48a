/*
 * Picks the language for the toolkit's own texts. useSuiteLanguage takes the number suiteLanguage
 * reads from the registry and passes it on if the host module has a language marker for it,
 * otherwise 0.
 */
#include "platform/host/suite_language.h"

#include "platform/host/plugin.h"
#include "platform/registry/key.h"
#include "platform/resources/modules.h"
#include "platform/resources/toolkit_language.h"

namespace host {

uint16_t suiteLanguage()
{
    const registry::Key key(registry::HKEY_LOCAL_MACHINE, registry::suiteKey(), registry::KEY_QUERY_VALUE);
    const auto language = key.number(QString::fromLatin1(registry::kLanguageValue));
    return language ? static_cast<uint16_t>(*language) : 0;
}

void useSuiteLanguage()
{
    const uint16_t language = suiteLanguage();
    const resources::HMODULE module = resources::GetModuleHandle(kHostModuleName);
    // A zero language or a module that is not loaded ends the test before any lookup.
    const bool shown = language != 0 && module != 0 &&
                       resources::FindResourceEx(module, resources::RT_LANGUAGE_MARKER, 1, language).has_value();
    resources::useToolkitLanguage(shown ? language : 0);
}

} // namespace host
