// The library's entry point for the host.

#include "plugins/lumagraf/lumagraf.h"

#include "platform/host/plugin.h"
#include "plugins/common/export.h"

// The host's entry point of this library.
extern "C" PLUGIN_EXPORT host::PluginObject* CorvinaCreatePlugin(host::Window* parent)
{
    return host::makePlugin<lumagraf::CLumagraf>(parent);
}
