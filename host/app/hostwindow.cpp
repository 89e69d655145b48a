#include "host/app/hostwindow.h"

#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

namespace hostapp {

QString phoneModel(const QString& dir)
{
    try {
        const rlx::PhoneImage image(dir);
        return image.exists() ? image.description().model : QString();
    } catch (...) {
        return {};
    }
}

HostWindow::HostWindow(const HostTexts& texts, QString phoneDir)
    : m_texts(texts), m_phoneDir(std::move(phoneDir))
{
    setWindowTitle(m_texts.text(Title));
    m_tabs = new QTabWidget(this);
    setCentralWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) { showPluginOf(tab); });
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    QMenu* menu = menuBar()->addMenu(m_texts.text(PhoneMenu));
    menu->addAction(m_texts.text(ChoosePhone), this, [this] { askForPhone(); });
    menu->addAction(m_texts.text(NoPhoneItem), this, [this] { noPhone(); });
    menu->addSeparator();
    menu->addAction(m_texts.text(Exit), this, [this] { close(); });
    m_phoneName = phoneModel(m_phoneDir);
    if (m_phoneName.isEmpty())
        m_phoneName = m_texts.text(NoPhone);
    m_status->setText(m_texts.text(PhoneStatus).arg(m_phoneName));
    resize(780, 600);
}

HostWindow::~HostWindow()
{
    // The plug-ins go while the application and their host still exist; a
    // page that goes changes the tab in front, which shows no plug-in now.
    disconnect(m_tabs, nullptr, this, nullptr);
    m_plugins.clear();
}

void HostWindow::loadPlugins(const QStringList& files)
{
    for (const QString& file : files) {
        LoadResult loaded = loadPlugin(file, m_texts);
        if (!loaded.plugin) {
            host::AfxMessageBox(loaded.error, msgbox::vbCritical);
            continue;
        }
        LoadedPlugin& plugin = *loaded.plugin;
        host::Window* dialog = plugin.object->DialogWindow();
        // The page holds the plug-in's whole dialog.
        if (dialog && dialog->widget())
            plugin.page->widget()->setMinimumSize(dialog->widget()->size());
        m_tabs->addTab(plugin.page->widget(), plugin.name);
        // Only the plug-in on the tab in front is shown: one behind another
        // tab tells nothing until its tab is chosen.
        if (dialog && dialog->widget())
            dialog->widget()->setVisible(m_tabs->currentWidget() == plugin.page->widget());
        m_plugins.push_back(std::move(loaded.plugin));
        // Every name by WM_NEW_PHONE: a hidden plug-in keeps only a name that
        // came so and takes it up when its tab is chosen; one given by the
        // direct call is forgotten then.
        host::sendNewPhone(dialog, m_phoneName);
    }
    resize(size().expandedTo(minimumSizeHint()));
}

void HostWindow::showPluginOf(int tab)
{
    for (const auto& plugin : m_plugins)
        if (host::Window* dialog = plugin->object->DialogWindow(); dialog && dialog->widget())
            dialog->widget()->setVisible(m_tabs->widget(tab) == plugin->page->widget());
}

host::Window* HostWindow::currentPage() const
{
    for (const auto& plugin : m_plugins)
        if (plugin->page->widget() == m_tabs->currentWidget())
            return plugin->page.get();
    return nullptr;
}

QTabBar* HostWindow::tabBar() const
{
    return m_tabs->tabBar();
}

void HostWindow::sendPhoneName()
{
    m_status->setText(m_texts.text(PhoneStatus).arg(m_phoneName));
    for (const auto& plugin : m_plugins)
        host::sendNewPhone(plugin->object->DialogWindow(), m_phoneName);
}

void HostWindow::choosePhone(const QString& dir)
{
    const QString model = phoneModel(dir);
    if (model.isEmpty()) {
        host::AfxMessageBox(m_texts.text(NoImage).arg(dir), msgbox::vbExclamation);
        return;
    }
    m_phoneDir = dir;
    // The plug-ins' connections reach the phone now on the server.
    rlx::servePhone(dir);
    m_phoneName = model;
    sendPhoneName();
}

void HostWindow::noPhone()
{
    m_phoneName = m_texts.text(NoPhone);
    sendPhoneName();
}

void HostWindow::askForPhone()
{
    const QString dir = QFileDialog::getExistingDirectory(this, m_texts.text(ChooseFolder), m_phoneDir);
    if (!dir.isEmpty())
        choosePhone(dir);
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    // Each plug-in may keep the host open because of unsaved work.
    for (const auto& plugin : m_plugins)
        if (!plugin->object->CloseOK()) {
            event->ignore();
            return;
        }
    event->accept();
}

} // namespace hostapp
