// The library's entry point for the host.

#include "plugins/lumagraf/lumagraf.h"

#include "platform/host/plugin.h"

// The host's entry point of this library.
extern "C" __attribute__((visibility("default"))) host::PluginObject*
CorvinaCreatePlugin(host::Window* parent)
{
    return host::makePlugin<lumagraf::CLumagraf>(parent);
}
