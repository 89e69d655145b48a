// The library's entry point for the host.

#include "plugins/lumagraf/lumagraf.h"

#include "platform/host/plugin.h"

// The host's entry point of this library.
extern "C" __attribute__((visibility("default"))) host::PluginObject*
CorvinaCreatePlugin(host::Window* parent)
{
    using lumagraf::CLumagraf;
    return new host::PluginAdapter<CLumagraf>(parent, &CLumagraf::Init, &CLumagraf::SetMobileName,
                                              &CLumagraf::CloseLumagrafOK);
}
