#pragma once
// Loading one plug-in library and constructing its object.

#include "host/app/hosttexts.h"
#include "platform/host/plugin.h"

#include <QLibrary>
#include <QString>

#include <memory>

namespace hostapp {

struct LoadedPlugin {
    QString file;
    QString name; // its tab's caption
    std::unique_ptr<QLibrary> library;
    // The window the plug-in's dialog lives in (its parent).
    std::unique_ptr<host::Window> page;
    std::unique_ptr<host::PluginObject> object;

    ~LoadedPlugin();
};

// The plug-in of that file constructed with its page as parent and
// initialised; or, with no plug-in, the message that says which file and why.
struct LoadResult {
    std::unique_ptr<LoadedPlugin> plugin;
    QString error;
};
LoadResult loadPlugin(const QString& file, const HostTexts& texts);

// What an exception that left a plug-in's constructor was, for a person.
QString describeCurrentException(const HostTexts& texts);

} // namespace hostapp
