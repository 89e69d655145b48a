#pragma once
// The ring-tone plug-in as the host has it: the library loaded by its file
// name, its object made by the exported factory with a shown parent window
// and told the simulated phone's name; the user's clicks, list choices and
// slider moves reach it through its windows as Qt delivers them.

#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/registry/registry.h"
#include "platform/resources/modules.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"
#include "plugins/sonaris/sonaris_ids.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace sonaris::testing {

inline constexpr const char* kSuite = "Software\\Orvanta\\Corvina 5.0";

struct ToneNumbering {
    std::optional<int32_t> fixed = 40;
    std::optional<int32_t> userdef = 2;
    std::optional<int32_t> first = 1;
};

class DialogTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        host::ensureApplication();
        m_oldTmp = qgetenv("TMPDIR");
        tmpDir = home() + QStringLiteral("/tmp");
        QDir().mkpath(tmpDir);
        qputenv("TMPDIR", tmpDir.toLocal8Bit());
        resources::setProgramModuleName(QStringLiteral("CVN50.exe"));
        setLanguage(0x0409);
        host::setAppName(QStringLiteral("CVN 5.0"));
        setDword(QString::fromLatin1(kSuite), QStringLiteral("SMSVP"), 0);
        setDword(QString::fromLatin1(kSuite), QStringLiteral("UseSMSC"), 1);
        setString(QString::fromLatin1(kSuite), QStringLiteral("Port"), QStringLiteral("COM1"));
        phoneDir = home() + QStringLiteral("/phone");
        rlx::PhoneDescription phone;
        // Tones 1 to 42: 40 fixed ones, then the two user-defined slots 0 and 1.
        phone.toneFirst = 1;
        phone.toneLast = 42;
        phone.melodyFirst = 0;
        phone.melodyLast = 1;
        phone.tone = 5;
        phone.volume = 3;
        phone.soundMode = rlx::SoundRingOff | rlx::SoundVibrationOn;
        rlx::PhoneImage::create(phoneDir, phone);
        rlx::registerServer(phoneDir);
        setNumbering(QStringLiteral("M62"), {});
    }

    void TearDown() override
    {
        closeDialog();
        rlx::unregisterServer();
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        TestEnv::TearDown();
    }

    static void setDword(const QString& path, const QString& name, uint32_t value)
    {
        using namespace registry;
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, {}, 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
        RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), 4);
        RegCloseKey(key);
    }
    static void setString(const QString& path, const QString& name, const QString& value)
    {
        using namespace registry;
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, {}, 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
        const QByteArray bytes = value.toLatin1() + '\0';
        RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<uint32_t>(bytes.size()));
        RegCloseKey(key);
    }
    static void setLanguage(uint32_t language) { setDword(QString::fromLatin1(kSuite), QStringLiteral("Language"), language); }
    // The phone's tone numbering under PhoneDependencies; a value left empty
    // is missing.
    static void setNumbering(const QString& phone, const ToneNumbering& n)
    {
        const QString key = QString::fromLatin1(kSuite) + QStringLiteral("\\PhoneDependencies\\") + phone;
        using namespace registry;
        HKEY k = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, {}, 0, KEY_ALL_ACCESS, &k, nullptr), ERROR_SUCCESS);
        RegCloseKey(k);
        const std::pair<const char*, std::optional<int32_t>> values[] = {
            {"NumberFixRt", n.fixed}, {"NumberUserdefRt", n.userdef}, {"FirstUsedIndexRt", n.first}};
        for (const auto& [name, value] : values)
            if (value)
                setDword(key, QString::fromLatin1(name), static_cast<uint32_t>(*value));
    }

    void openDialog(const QString& phoneName = QStringLiteral("M62"))
    {
        library = std::make_unique<QLibrary>(QStringLiteral(SONARIS_PATH));
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        ASSERT_TRUE(library->load()) << library->errorString().toStdString();
        auto factory = reinterpret_cast<host::PluginFactory>(library->resolve(host::kPluginFactoryName));
        ASSERT_NE(factory, nullptr);
        page = std::make_unique<host::Window>();
        ASSERT_TRUE(page->CreateChild(nullptr, QRect(0, 0, 600, 520), 1));
        page->ShowWindow(host::SW_SHOW);
        plugin.reset(factory(page.get()));
        ASSERT_NE(plugin, nullptr);
        ASSERT_NE(plugin->Init(page.get()), 0);
        plugin->NewPhone(phoneName);
        host::processMessages();
        ASSERT_NE(plugin->DialogWindow(), nullptr);
    }
    void closeDialog()
    {
        plugin.reset();
        page.reset();
    }

    // The control of that id anywhere below a window (depth first).
    static host::Window* find(host::Window* under, int id)
    {
        for (host::Window* child : under->children()) {
            if (child->GetDlgCtrlID() == id)
                return child;
            if (host::Window* found = find(child, id))
                return found;
        }
        return nullptr;
    }
    host::Window* dialog() { return plugin->DialogWindow(); }
    host::Window* item(int id)
    {
        host::Window* w = find(dialog(), id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // The pages: the tab control's children in the order they were made.
    host::Window* tonesPage() { return item(IDC_TAB)->children().at(0); }
    host::Window* melodiesPage() { return item(IDC_TAB)->children().at(1); }
    host::Window* in(host::Window* under, int id)
    {
        host::Window* w = find(under, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    void click(host::Window* w)
    {
        auto* button = qobject_cast<QAbstractButton*>(w->widget());
        ASSERT_NE(button, nullptr);
        button->click();
        host::processMessages();
    }
    void click(int id) { click(item(id)); }
    void chooseTab(int index)
    {
        auto* bar = item(IDC_TAB)->widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        bar->setCurrentIndex(index);
        host::processMessages();
    }
    QTreeWidget* tonesList() { return qobject_cast<QTreeWidget*>(item(IDC_TONES)->widget()); }
    void clickTone(int row)
    {
        QTreeWidget* list = tonesList();
        ASSERT_TRUE(list->isEnabled());
        emit list->itemClicked(list->topLevelItem(row), 0);
        host::processMessages();
    }
    QSlider* volumeSlider() { return qobject_cast<QSlider*>(item(IDC_VOLUME)->widget()); }
    void dragVolume(int to)
    {
        QSlider* s = volumeSlider();
        ASSERT_TRUE(s->isEnabled());
        s->setSliderDown(true);
        s->setSliderPosition(to);
        s->setSliderDown(false);
        host::processMessages();
    }
    QComboBox* slotCombo() { return qobject_cast<QComboBox*>(item(IDC_SLOT)->widget()); }
    void chooseSlot(int index)
    {
        QComboBox* c = slotCombo();
        c->setCurrentIndex(index);
        emit c->activated(index);
        host::processMessages();
    }
    bool checked(int id) { return qobject_cast<QAbstractButton*>(item(id)->widget())->isChecked(); }
    bool enabled(int id) { return item(id)->IsWindowEnabled(); }
    // The row texts of the tones list, with the rows marked active.
    QStringList toneRows()
    {
        QStringList rows;
        QTreeWidget* list = tonesList();
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            rows << list->topLevelItem(r)->text(0);
        return rows;
    }
    QList<int> selectedRows()
    {
        QList<int> rows;
        QTreeWidget* list = tonesList();
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (list->topLevelItem(r)->isSelected())
                rows << r;
        return rows;
    }

    // The simulated phone anew, as a phone of that model.
    void recreatePhone(const QString& model)
    {
        rlx::PhoneDescription d = phoneNow();
        QDir(phoneDir).removeRecursively();
        d.model = model;
        rlx::PhoneImage::create(phoneDir, d);
    }
    // The phone's settings as its image holds them.
    rlx::PhoneDescription phoneNow() const { return rlx::PhoneImage(phoneDir).description(); }
    QByteArray phoneMelody(int slot)
    {
        QFile f(phoneDir + QStringLiteral("/melody/%1.mid").arg(slot));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The phone calls made since the last look, by method name.
    QStringList calls(const QString& method)
    {
        QStringList found;
        for (const QString& line : rlx::callLog())
            if (line.contains(method))
                found << line;
        return found;
    }
    void grab(const QString& name) { dialog()->widget()->grab().save(testsupport::screenshotPath(name)); }

    QString phoneDir;
    QString tmpDir;
    QByteArray m_oldTmp;
    std::unique_ptr<QLibrary> library;
    std::unique_ptr<host::Window> page;
    std::unique_ptr<host::PluginObject> plugin;
};

} // namespace sonaris::testing
