/*
 * Looks up a module's string resources by id, in a language read from the registry once, at
 * construction. If that read fails at some step, m_language keeps its initial value.
 */
#include "platform/host/app/hosttexts.h"

#include "platform/registry/registry.h"

#include <array>

namespace hostapp {

HostTexts::HostTexts() : m_module(resources::GetModuleHandle(QString::fromLatin1(kModuleName)))
{
    using namespace registry;
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Orvanta\\Corvina 5.0"), 0, KEY_QUERY_VALUE,
                     &key) != ERROR_SUCCESS)
        return;
    std::array<uint8_t, 4> data{};
    uint32_t type = REG_NONE;
    uint32_t size = 4;
    // Only the low 16 bits are kept, low byte first: bytes 07 04 00 00 give 0x0407.
    if (RegQueryValueEx(key, QStringLiteral("Language"), &type, data.data(), &size) == ERROR_SUCCESS &&
        size == 4 && type == REG_DWORD)
        m_language = static_cast<uint16_t>(data[0] | data[1] << 8);
    RegCloseKey(key);
}

QString HostTexts::text(int id) const
{
    return resources::LoadModuleString(m_module, id, m_language);
}

} // namespace hostapp
