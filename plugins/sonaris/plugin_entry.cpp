// The host's entry point of the ring-tone plug-in.

#include "platform/host/plugin.h"
#include "plugins/sonaris/sonaris.h"

extern "C" __attribute__((visibility("default"))) host::PluginObject* CorvinaCreatePlugin(host::Window* parent)
{
    return host::makePlugin<CSonarisDlg>(parent);
}
