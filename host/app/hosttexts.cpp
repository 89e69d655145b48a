#include "host/app/hosttexts.h"

#include "platform/host/plugin.h"
#include "platform/registry/key.h"

namespace hostapp {

HostTexts::HostTexts() : m_module(resources::GetModuleHandle(host::kHostModuleName))
{
    const registry::Key key(registry::HKEY_LOCAL_MACHINE, registry::suiteKey(), registry::KEY_QUERY_VALUE);
    if (const auto language = key.number(QString::fromLatin1(registry::kLanguageValue)))
        m_language = static_cast<uint16_t>(*language);
}

QString HostTexts::text(int id) const
{
    return resources::LoadModuleString(m_module, id, m_language);
}

} // namespace hostapp
