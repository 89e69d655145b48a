#include "host/app/pluginloader.h"

#include <QFileInfo>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace hostapp {

LoadedPlugin::~LoadedPlugin()
{
    // The object (and its dialog) goes before the window it lives in; the
    // library stays loaded for the rest of the run.
    object.reset();
    page.reset();
}

QString describeCurrentException(const HostTexts& texts)
{
    QString type;
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* name = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
        type = QString::fromLatin1(status == 0 && name ? name : info->name());
        std::free(name);
    }
    try {
        throw;
    } catch (const std::exception& e) {
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(e.what()), type);
    } catch (...) {
        // The phone connection's exception reaches the host by its name.
        if (type == QLatin1String("CConnectMobileException"))
            return texts.text(ServerUnreachable).arg(type);
        return type.isEmpty() ? QStringLiteral("unknown exception") : type;
    }
}

LoadResult loadPlugin(const QString& file, const HostTexts& texts)
{
    LoadResult result;
    const auto fail = [&](int message, const QString& reason) {
        result.error = texts.text(message).arg(file, reason);
        return std::move(result);
    };
    if (!QFileInfo(file).isFile())
        return fail(NotLoaded, texts.text(FileMissing));
    auto plugin = std::make_unique<LoadedPlugin>();
    plugin->file = file;
    plugin->name = QFileInfo(file).completeBaseName();
    if (plugin->name.startsWith(QLatin1String("lib")))
        plugin->name.remove(0, 3);
    // Every symbol is bound now: a library that needs what nobody offers
    // fails here, with the reason, and not later in the middle of a call.
    plugin->library = std::make_unique<QLibrary>(file);
    plugin->library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!plugin->library->load())
        return fail(NotLoaded, plugin->library->errorString());
    const auto factory =
        reinterpret_cast<host::PluginFactory>(plugin->library->resolve(host::kPluginFactoryName));
    if (!factory)
        return fail(NotLoaded, texts.text(NoEntryPoint).arg(QString::fromLatin1(host::kPluginFactoryName)));
    plugin->page = std::make_unique<host::Window>();
    if (!plugin->page->CreateChild(nullptr, QRect(0, 0, 720, 500), 0))
        return fail(NotStarted, texts.text(NoDialog));
    try {
        plugin->object.reset(factory(plugin->page.get()));
    } catch (...) {
        return fail(NotStarted, describeCurrentException(texts));
    }
    try {
        if (!plugin->object || !plugin->object->Init(plugin->page.get()) || !plugin->object->DialogWindow())
            return fail(NotStarted, texts.text(NoDialog));
    } catch (...) {
        return fail(NotStarted, describeCurrentException(texts));
    }
    result.plugin = std::move(plugin);
    return result;
}

} // namespace hostapp
