// The host's entry point of the ring-tone plug-in.

#include "platform/host/plugin.h"
#include "plugins/common/export.h"
#include "plugins/sonaris/sonaris.h"

extern "C" PLUGIN_EXPORT host::PluginObject* CorvinaCreatePlugin(host::Window* parent)
{
    return host::makePlugin<CSonarisDlg>(parent);
}
