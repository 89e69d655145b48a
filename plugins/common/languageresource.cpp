#include "plugins/common/languageresource.h"

#include "platform/system/osversion.h"
#include "plugins/common/registryhelper.h"
#include "plugins/common/suite_key.h"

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
    if (id < 0 || id > 0xFFFF)
        return {};
    const auto block = FindLangResource((static_cast<unsigned>(id) >> 4) + 1, resources::RT_STRING);
    return block ? entryOfBlock(*block, id & 15) : QString();
}

QString CLanguageResource::entryOfBlock(const resources::ResourceData& block, int entry)
{
    // Entry k follows entries 0 to k-1, each a length unit and that many
    // units; every step stays inside the block.
    const uint32_t units = block.size / 2;
    const auto unit = [&](uint32_t at) {
        return static_cast<char16_t>(block.data[2 * at] | block.data[2 * at + 1] << 8);
    };
    uint32_t at = 0;
    for (int k = 0; k < entry; ++k) {
        if (at >= units)
            return {};
        at += 1 + unit(at);
    }
    if (entry < 0 || at >= units)
        return {};
    const uint32_t length = unit(at);
    if (length > units - at - 1)
        return {};
    QString text;
    text.reserve(static_cast<qsizetype>(length));
    for (uint32_t i = 1; i <= length; ++i)
        text += QChar(unit(at + i));
    return text;
}

CLanguageResource PluginLanguageResource(const QString& moduleFileName)
{
    CLanguageResource loader(0);
    loader.SetModule(resources::GetModuleHandle(moduleFileName));
    int32_t language = 0;
    CRegistryHelper registry;
    if (registry.ReadDword(language, QString::fromLatin1(plugins::kLanguageValue),
                           registry::HKEY_LOCAL_MACHINE, plugins::kSuiteKey))
        loader.SetLangId(static_cast<uint16_t>(language));
    return loader;
}

int GetWindowsVersion()
{
    platform::OsVersionInfo v;
    if (!platform::GetVersionEx(&v, true) && !platform::GetVersionEx(&v, false))
        return 6;
    if (v.platformId == platform::VER_PLATFORM_WIN32_WINDOWS) {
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
