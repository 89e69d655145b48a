/*
 * Looks up texts by number in the host module's string resources, in the suite language read once
 * at construction.
 */
#include "host/app/hosttexts.h"

#include "platform/host/plugin.h"
#include "platform/host/suite_language.h"

namespace hostapp {

HostTexts::HostTexts()
    : m_module(resources::GetModuleHandle(host::kHostModuleName)), m_language(host::suiteLanguage())
{
}

QString HostTexts::text(int id) const
{
    return resources::LoadModuleString(m_module, id, m_language);
}

} // namespace hostapp
