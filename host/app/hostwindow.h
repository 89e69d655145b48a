#pragma once
// The host's main window: one tab per plug-in, the phone menu and the
// phone's name in the status bar. It passes the connected phone's name to
// every plug-in and asks each whether it may close before the window does.

#include "host/app/hosttexts.h"
#include "host/app/pluginloader.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QTabBar;
class QTabWidget;

namespace hostapp {

class HostWindow : public QMainWindow {
public:
    HostWindow(const HostTexts& texts, QString phoneDir);
    ~HostWindow() override;

    // Loads each file; a file that cannot be loaded or started is reported
    // in a box naming it and the reason, and the others go on.
    void loadPlugins(const QStringList& files);
    // The phone image now served; its model name goes to every plug-in (the
    // no-phone text when the folder holds no image).
    void choosePhone(const QString& dir);
    void noPhone();
    QString phoneName() const { return m_phoneName; }
    int pluginCount() const { return static_cast<int>(m_plugins.size()); }
    // The page of the plug-in whose tab is shown; null without plug-ins.
    host::Window* currentPage() const;
    QTabBar* tabBar() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sendPhoneName();
    void askForPhone();
    // Shows the plug-in of the tab and hides the others.
    void showPluginOf(int tab);

    const HostTexts& m_texts;
    QString m_phoneDir;
    QString m_phoneName;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_status = nullptr;
    std::vector<std::unique_ptr<LoadedPlugin>> m_plugins;
};

// The model name of the phone image in a folder; empty when there is none.
QString phoneModel(const QString& dir);

} // namespace hostapp
