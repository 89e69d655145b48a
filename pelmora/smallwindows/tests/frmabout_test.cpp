// The about box: its texts and layout, the web address by phone model and
// language library, the link, and the System-Info button's registry look-up.

#include "pelmora/foundation/sprachenstrings.h"
#include "pelmora/smallwindows/frmabout.h"
#include "pelmora/smallwindows/testing/small_windows_test.h"
#include "platform/forms/testing/driver.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/resources/resources.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>

using smallwindowstesting::SmallWindowsTest;

namespace {

const QString MsInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString LocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Gives each test a known version number, a home folder and a language library on disk with two
// addresses of its own, so that a test can tell which text the box took. The window is a single
// shared object, so each test must leave it unloaded.
class AboutTest : public SmallWindowsTest {
protected:
    void SetUp() override
    {
        SmallWindowsTest::SetUp();
        forms::App().Major = 5;
        forms::App().Minor = 2;
        forms::App().Revision = 17;
        prog().HomeDir = QStringLiteral("c:\\Pelmora");
        prog().LanguageLibraryPath = SprachenStrings::libraryPath(QStringLiteral("0809"));
        writeLibrary(QStringLiteral("https://lib.orvanta.example/kv62"),
                     QStringLiteral("https://lib.orvanta.example/pelmora"));
    }
    void TearDown() override
    {
        // A test may have closed the window itself, as the one that clicks OK does. The unloading
        // comes before the base's TearDown, which resets the program the window reads from.
        if (w().isLoaded())
            w().Unload();
        SmallWindowsTest::TearDown();
    }
    static frmAbout& w() { return frmAbout::instance(); }

    // The English library with texts 948 and 959 replaced.
    void writeLibrary(const QString& kv62, const QString& general)
    {
        // Starts from the full English table, so that only the two addresses differ from the usual
        // texts.
        QHash<uint32_t, QString> table = LanguageTexts::english();
        table[948] = kv62;
        table[959] = general;
        // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling
        // test goes on.
        ASSERT_TRUE(platform::writeFileAtomically(platform::mapPath(prog().LanguageLibraryPath),
                                                  resources::writeStringTable(table)));
    }

    // An executable file at a Windows path of drive c:.
    static QString program(const QString& windowsPath)
    {
        const QString path = platform::mapPath(windowsPath);
        // The folder must exist first, since opening a file for writing does not create it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // With the owner's execute right the file could really be started, so a test that sees no
        // start does not owe it to a file that cannot run.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFileInfo(path).absoluteFilePath();
    }
};

// Checks the layout after Load alone, before the window is shown, and only then shows it and
// closes it with OK.
TEST_F(AboutTest, LoadSetsTheTextsAndLaysTheWindowOut)
{
    w().Load();
    EXPECT_EQ(w().Caption(), QStringLiteral("Pelmora-Info"));
    EXPECT_EQ(w().lblTitle.Caption(), QStringLiteral("Pelmora"));
    EXPECT_EQ(w().lblDescription.Caption(), QStringLiteral("For mobile phones"));
    // Put together from the major, minor and revision numbers of SetUp: 5, 2 and 17.
    EXPECT_EQ(w().lblVersion.Caption(), QStringLiteral("Version 5.2.17"));
    EXPECT_EQ(w().lblDisclaimer.Caption(), QStringLiteral("Copyright Orvanta. All rights reserved."));
    EXPECT_EQ(w().cmdOK.Caption(), QStringLiteral("OK"));
    EXPECT_EQ(w().cmdSysInfo.Caption(), QStringLiteral("System-Info..."));
    EXPECT_EQ(w().LabelURL.Caption(), QStringLiteral("https://lib.orvanta.example/pelmora"));
    // Windows colour values keep blue in the high byte, so this is pure blue.
    EXPECT_EQ(w().LabelURL.ForeColor(), 0xFF0000);
    EXPECT_TRUE(w().LabelURL.Font().Underline);
    EXPECT_EQ(w().LabelURL.MousePointer(), forms::vbCustom);
    EXPECT_EQ(w().lblTitle.Font().Size, 16);
    EXPECT_EQ(w().lblDisclaimer.Font().Size, 8);
    EXPECT_EQ(w().lblTitle.Width(), w().Width());
    EXPECT_EQ(w().lblTitle.Alignment(), forms::vbCenter);
    // The link label is as wide as its address (plus 100) and centred.
    EXPECT_NEAR(w().LabelURL.Left() * 2 + w().LabelURL.Width(), w().Width(), 30);
    EXPECT_LT(w().LabelURL.Width(), w().Width());
    // For a centred control, twice the left edge plus the width gives the window's width: 1800 * 2
    // + 1200 = 4800. An edge that is off by one pixel of 15 twips counts twice, hence 30.
    EXPECT_NEAR(w().Image1.Left() * 2 + w().Image1.Width(), w().Width(), 30);
    EXPECT_TRUE(w().Image1.Stretch());
    EXPECT_EQ(w().Left(), (forms::Screen::Width() - w().Width()) / 2);
    EXPECT_EQ(w().Top(), (forms::Screen::Height() - w().Height()) / 2);
    EXPECT_TRUE(w().cmdOK.isDefault());
    EXPECT_TRUE(w().cmdOK.isCancel());
    // Modeless, so that Show returns and the test can take the picture and click.
    w().Show(forms::vbModeless);
    forms::drive::grabWindow(w(), QStringLiteral("AboutTest_AboutBox"));
    forms::drive::mouseClick(w().cmdOK);
    // OK has to unload the window; hiding it would leave it loaded and fail here.
    EXPECT_FALSE(w().isLoaded());
}

// The caption shows the library's address as it is, and the suffix appears only in the address
// opened. The about box takes "kv62" for "KV62", while "KV61" and an empty model get the general
// address.
TEST_F(AboutTest, AddressByPhoneModelAndItsLink)
{
    struct Case {
        const char* model;
        const char* shown;
        const char* opened;
    };
    const Case cases[] = {
        {"KV62", "https://lib.orvanta.example/kv62", "https://lib.orvanta.example/kv62.html"},
        {"kv62", "https://lib.orvanta.example/kv62", "https://lib.orvanta.example/kv62.html"},
        {"KV61", "https://lib.orvanta.example/pelmora", "https://lib.orvanta.example/pelmora"},
        {"", "https://lib.orvanta.example/pelmora", "https://lib.orvanta.example/pelmora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The list gathers addresses over the whole test, so each case starts it empty to compare
        // with exactly one entry.
        opened.clear();
        // The model is set before the load, and each case unloads at its end, so that the next
        // load picks the address anew.
        prog().MobileModel = QString::fromUtf8(c.model);
        w().Load();
        EXPECT_EQ(w().LabelURL.Caption(), QString::fromUtf8(c.shown));
        forms::drive::mouseClick(w().LabelURL);
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.opened)});
        // The hourglass shown during the opening has to be gone after the click.
        EXPECT_EQ(w().MousePointer(), forms::vbDefault);
        w().Unload();
    }
}

// Each model leads to another kind of address: KV62 to a file address, which also gets ".html"
// before it is refused, and KV61 to a program's path.
TEST_F(AboutTest, AddressThatIsNoWebAddressIsShownButNeverOpened)
{
    writeLibrary(QStringLiteral("file:///etc/passwd"), QStringLiteral("c:\\windows\\system32\\calc.exe"));
    for (const char* model : {"KV62", "KV61"}) {
        prog().MobileModel = QString::fromUtf8(model);
        w().Load();
        forms::drive::mouseClick(w().LabelURL);
        w().Unload();
    }
    // Checked once after both models: a single call of either launcher in the loop would leave an
    // entry.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(AboutTest, MissingLanguageLibraryIsReportedAndTheDefaultAddressShown)
{
    QFile::remove(platform::mapPath(prog().LanguageLibraryPath));
    prog().MobileModel = QStringLiteral("KV62");
    // Announced before the load, since the message comes up while the window loads.
    expectBox(QStringLiteral("are not installed"));
    w().Load();
    // The fallback still follows the phone model: KV62 gets the built-in text 948, not 959.
    EXPECT_EQ(w().LabelURL.Caption(), LanguageTexts::english().value(948));
    ASSERT_EQ(ErrorsCode::reports().size(), 1u);
    EXPECT_EQ(ErrorsCode::reports()[0].proc, QStringLiteral("LoadLibraryC"));
    EXPECT_TRUE(ErrorsCode::reports()[0].error.Description.startsWith(QStringLiteral("Cannot load Resource DLL: ")));
    // The report was wanted here; left in place, it would fail the check in TearDown.
    ErrorsCode::clearReports();
}

TEST_F(AboutTest, WideSystemInfoCaptionDoublesBothButtons)
{
    // Replaces the text in the program's own table, not in the library, and does so before the
    // load that reads it.
    prog().LanguageTexts.set(744, QStringLiteral("Informations système..."));
    w().Load();
    // Twips land on whole pixels (15 twips).
    EXPECT_NEAR(w().cmdSysInfo.Height(), 2 * 375 - 100, 15);
    EXPECT_NEAR(w().cmdSysInfo.Top(), 2400 - 100, 15);
    // Compared exactly, without the allowance above: both buttons must land on the same pixels to
    // stand in one line.
    EXPECT_EQ(w().cmdOK.Height(), w().cmdSysInfo.Height());
    EXPECT_EQ(w().cmdOK.Top(), w().cmdSysInfo.Top());
    EXPECT_EQ(w().cmdSysInfo.Caption(), QStringLiteral("Informations\nsystème..."));
    w().Show(forms::vbModeless);
    forms::drive::grabWindow(w(), QStringLiteral("AboutTest_AboutBoxWideButton"));
}

// The registry's values are not the user's choice: whatever they name, the
// button starts nothing and says that system information is not available.
TEST_F(AboutTest, SystemInfoStartsNoProgramThatTheRegistryNames)
{
    struct Case {
        const char* name;
        // A function and not ready data, because each case may write its files and values only
        // after the loop has cleared the registry.
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"PATH names a program",
         [] {
             program(QStringLiteral("c:\\Tools\\msinfo32.exe"));
             registrytesting::setRegistryText(MsInfoKey, QStringLiteral("PATH"),
                                          QStringLiteral("c:\\Tools\\msinfo32.exe"));
         }},
        {"the folder of MSINFO holds a program",
         [] {
             program(QStringLiteral("c:\\Shared\\MSInfo\\MSINFO32.EXE"));
             registrytesting::setRegistryText(LocationKey, QStringLiteral("MSINFO"),
                                          QStringLiteral("c:\\Shared\\MSInfo"));
         }},
        {"the folder lacks the program",
         [] {
             // Names a folder in which no program was placed.
             registrytesting::setRegistryText(LocationKey, QStringLiteral("MSINFO"), QStringLiteral("c:\\Empty"));
         }},
        {"no value at all", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the store empties the registry, so that a value of an earlier case cannot stand
        // in for one this case lacks.
        QFile::remove(registry::storePath());
        QDir(platform::driveFolder(QLatin1Char('c')) + QStringLiteral("/Tools")).removeRecursively();
        started.clear();
        c.prepare();
        w().Load();
        // Announced before the click that brings the box up.
        expectBox(QStringLiteral("System-Informations are not available"));
        forms::drive::mouseClick(w().cmdSysInfo);
        EXPECT_TRUE(started.isEmpty()) << started.join(u' ').toStdString();
        // Nothing pending means that the announced box really appeared.
        EXPECT_EQ(boxes.pending(), 0u);
        w().Unload();
    }
}

// Pins down what the caller's text holds afterwards: a text is copied, a number becomes decimal
// digits, a binary value counts as found but leaves the text alone, and a missing name or key
// empties it. The name "path" finds "PATH", so case does not matter.
TEST_F(AboutTest, GetKeyValueReadsTextsAndNumbers)
{
    registrytesting::setRegistryText(MsInfoKey, QStringLiteral("PATH"), QStringLiteral("c:\\x.exe"));
    registrytesting::setRegistryNumber(MsInfoKey, QStringLiteral("Count"), 12345);
    registrytesting::setRegistryValue(MsInfoKey, QStringLiteral("Raw"), registry::REG_BINARY,
                                  QByteArray("\x01\x02", 2));

    // Filled beforehand, here and again below, so that an untouched text can be told from an
    // emptied one.
    QString value = QStringLiteral("before");
    EXPECT_TRUE(frmAbout::GetKeyValue(registry::HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("path"), value));
    EXPECT_EQ(value, QStringLiteral("c:\\x.exe"));
    EXPECT_TRUE(frmAbout::GetKeyValue(registry::HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("Count"), value));
    EXPECT_EQ(value, QStringLiteral("12345"));
    value = QStringLiteral("kept");
    EXPECT_TRUE(frmAbout::GetKeyValue(registry::HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("Raw"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_FALSE(frmAbout::GetKeyValue(registry::HKEY_LOCAL_MACHINE, MsInfoKey, QStringLiteral("none"), value));
    EXPECT_EQ(value, QString());
    value = QStringLiteral("x");
    EXPECT_FALSE(frmAbout::GetKeyValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Nothing"),
                                       QStringLiteral("PATH"), value));
    EXPECT_EQ(value, QString());
}

} // namespace
