/*
 * Looks up one module's resources and strings in a chosen language, and sorts Windows versions
 * into a small number. PluginLanguageResource sets the module first and then the language from the
 * registry; the lookups pass both on with each call.
 */
#include "plugins/common/languageresource.h"

#include "platform/system/osversion.h"
#include "phoneclient/common/registryhelper.h"
#include "platform/registry/key.h"

CLanguageResource::CLanguageResource(uint16_t langId)
    : m_hModule(resources::GetModuleHandle()), m_wLangId(langId)
{
}

std::optional<resources::ResourceData> CLanguageResource::FindLangResource(unsigned id, uint32_t type) const
{
    return resources::FindResourceEx(m_hModule, type, id, m_wLangId);
}

QString CLanguageResource::LoadString(int id) const
{
    return resources::LoadModuleString(m_hModule, id, m_wLangId);
}

CLanguageResource PluginLanguageResource(const QString& moduleFileName)
{
    CLanguageResource loader(0);
    loader.SetModule(resources::GetModuleHandle(moduleFileName));
    int32_t language = 0;
    CRegistryHelper registry;
    // When the value cannot be read the loader keeps language 0; otherwise the low 16 bits count,
    // so 0x0409 stays 0x0409.
    if (registry.ReadDword(language, QString::fromLatin1(registry::kLanguageValue),
                           registry::HKEY_LOCAL_MACHINE, registry::kSuiteKey))
        loader.SetLangId(static_cast<uint16_t>(language));
    return loader;
}

int GetWindowsVersion()
{
    platform::OsVersionInfo v;
    if (!platform::GetVersionEx(&v, true) && !platform::GetVersionEx(&v, false))
        return 6;
    if (v.platformId == platform::VER_PLATFORM_WIN32_WINDOWS) {
        // Tested before the wider case below, which 4.90 would also meet: 4.90 gives 4, 4.10 gives
        // 3, 4.0 gives 2.
        if (v.majorVersion >= 4 && v.minorVersion >= 90)
            return 4;
        if (v.majorVersion > 4 || (v.majorVersion == 4 && v.minorVersion > 0))
            return 3;
        return 2;
    }
    if (v.platformId == platform::VER_PLATFORM_WIN32_NT && v.majorVersion < 5)
        return 5;
    return 6;
}
