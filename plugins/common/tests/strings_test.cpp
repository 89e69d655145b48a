// The registry helper over every kind of value, the string loader by
// language, and the Windows version classes.

#include "phoneclient/common/registryhelper.h"
#include "platform/registry/key.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/system/cp1252.h"
#include "platform/system/osversion.h"
#include "platform/testsupport/testenv.h"
#include "plugins/common/languageresource.h"

using namespace registry;

namespace {

// The two value tests store and read their values under this key; a row for a missing key names
// another path instead.
const char* const kKey = "Software\\Orvanta\\Corvina 5.0\\Test";

// The OS version and the thread language live outside the fixture object, so a test that sets them
// would change what later tests see. TearDown puts both back before it hands on to the base class.
class PluginStringsTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        platform::setOsVersionForTests(std::nullopt);
        resources::setThreadLanguage(0);
        TestEnv::TearDown();
    }

    // The data goes in as raw bytes, so a test decides for itself whether a text has its
    // terminating NUL: QByteArray("Hello", 6) counts it, QByteArray("ab") does not.
    static void set(const char* key, const QString& name, uint32_t type, const QByteArray& data)
    {
        registrytesting::setRegistryValue(QString::fromLatin1(key), name, type, data);
    }
    // The low byte comes first, which the expected results below depend on.
    static QByteArray dword(uint32_t v) { return registrytesting::dwordBytes(v); }
};

// Result 1 means the text was replaced, even by an empty one; result 0 means the argument was left
// as it was. REG_EXPAND_SZ text comes back with %TEMP% still in it, and the single byte E9 becomes
// one accented letter.
TEST_F(PluginStringsTest, ReadStringOverEveryKindOfValue)
{
    set(kKey, QStringLiteral("Text"), REG_SZ, QByteArray("Hello", 6));
    set(kKey, QStringLiteral("Empty"), REG_SZ, QByteArray());
    set(kKey, QStringLiteral("Ansi"), REG_SZ, QByteArray("Caf\xe9", 5));
    set(kKey, QStringLiteral("Expand"), REG_EXPAND_SZ, QByteArray("%TEMP%\\x", 9));
    set(kKey, QStringLiteral("Number"), REG_DWORD, dword(0x00343332));
    set(kKey, QStringLiteral("Unterminated"), REG_BINARY, QByteArray("ab"));
    set(kKey, QStringLiteral("Full"), REG_BINARY, QByteArray(400, 'x'));
    set(kKey, QStringLiteral("Long"), REG_SZ, QByteArray(500, 'y') + '\0');
    // Number is stored as the bytes 32 33 34 00, which read as the text 234. Full and Long bracket
    // the size limit: 400 bytes without a NUL are accepted whole, 501 bytes with one are refused
    // rather than cut short.
    const struct {
        const char* name;
        const char* key;
        int result;
        QString text;
    } cases[] = {
        {"Text", kKey, 1, QStringLiteral("Hello")},
        {"Empty", kKey, 1, QString()},
        {"Ansi", kKey, 1, QStringLiteral("Caf\u00e9")},
        {"Expand", kKey, 1, QStringLiteral("%TEMP%\\x")},
        // The type plays no part: a number's bytes up to its first NUL.
        {"Number", kKey, 1, QStringLiteral("234")},
        // Data without a terminator is read to its end, never past it.
        {"Unterminated", kKey, 1, QStringLiteral("ab")},
        {"Full", kKey, 1, QString(400, u'x')},
        {"Long", kKey, 0, QStringLiteral("unchanged")},
        {"Missing", kKey, 0, QStringLiteral("unchanged")},
        {"Text", "Software\\Orvanta\\Missing", 0, QStringLiteral("unchanged")},
    };
    CRegistryHelper helper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh marker for each row, so a failed read that still wrote to the argument shows up.
        QString out = QStringLiteral("unchanged");
        EXPECT_EQ(helper.ReadString(out, QString::fromLatin1(c.name), HKEY_LOCAL_MACHINE, c.key), c.result);
        // A null QString compares equal to an empty one, so the Empty row accepts either.
        EXPECT_EQ(out, c.text);
    }
}

// A value counts as a number by its type and size: REG_DWORD and four bytes of REG_BINARY pass,
// while the text 1234 is refused although its five bytes would be enough.
TEST_F(PluginStringsTest, ReadDwordFindsTheExactNameAndOnlyNumbers)
{
    // A value too big for the buffers comes first: it is skipped and the
    // enumeration goes on.
    set(kKey, QStringLiteral("Huge"), REG_BINARY, QByteArray(500, '\1'));
    set(kKey, QStringLiteral("Language"), REG_DWORD, dword(0x0407));
    set(kKey, QStringLiteral("Bin4"), REG_BINARY, QByteArray("\x01\x02\x03\x04", 4));
    set(kKey, QStringLiteral("Text"), REG_SZ, QByteArray("1234", 5));
    set(kKey, QStringLiteral("Short"), REG_BINARY, QByteArray("\x05\x06", 2));
    set(kKey, QStringLiteral("Minus"), REG_DWORD, dword(0xFFFFFFFE));
    // Bin4 holds 01 02 03 04 and reads low byte first as 0x04030201. Minus shows that the 32 bits
    // are taken as signed: 0xFFFFFFFE gives -2.
    const struct {
        const char* name;
        const char* key;
        int result;
        int32_t value;
    } cases[] = {
        {"Language", kKey, 1, 0x0407},
        {"language", kKey, 0, -7}, // case counts
        {"Bin4", kKey, 1, 0x04030201},
        {"Minus", kKey, 1, -2},
        // Neither a text nor fewer than four bytes is a number.
        {"Text", kKey, 0, -7},
        {"Short", kKey, 0, -7},
        {"Huge", kKey, 0, -7},
        {"Missing", kKey, 0, -7},
        {"Language", "Software\\Orvanta\\Missing", 0, -7},
    };
    CRegistryHelper helper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No stored value reads as -7, so finding it afterwards proves that a failed read left the
        // argument alone.
        int32_t out = -7;
        EXPECT_EQ(helper.ReadDword(out, QString::fromLatin1(c.name), HKEY_LOCAL_MACHINE, c.key), c.result);
        EXPECT_EQ(out, c.value);
    }
    // A key that cannot be read is a missing one.
    ASSERT_TRUE(setKeyAccess(HKEY_LOCAL_MACHINE, QString::fromLatin1(kKey), Access::Unreadable));
    // Language was read with success in the loop above, so the 0 here comes from the access change
    // alone. That change has to follow the loop, or the rows expecting 1 would fail.
    int32_t out = -7;
    EXPECT_EQ(helper.ReadDword(out, QStringLiteral("Language"), HKEY_LOCAL_MACHINE, kKey), 0);
    QString text;
    EXPECT_EQ(helper.ReadString(text, QStringLiteral("Text"), HKEY_LOCAL_MACHINE, kKey), 0);
}

TEST_F(PluginStringsTest, HasSubKeyLooksOneLevelDownWithoutCase)
{
    set("Software\\Orvanta\\Corvina 5.0\\PhoneDependencies\\M62", QStringLiteral("BitmapSizeX"), REG_DWORD,
        dword(101));
    set("Software\\Orvanta\\Corvina 5.0\\PhoneDependencies\\ABC\\Deeper", QStringLiteral("x"), REG_DWORD,
        dword(1));
    // Both subkeys exist just because a value was stored at or below them: ABC has no value of its
    // own and is there as the parent of Deeper.
    const QString dependencies = QStringLiteral("Software\\Orvanta\\Corvina 5.0\\PhoneDependencies");
    EXPECT_EQ(CRegistryHelper::HasSubKey(QStringLiteral("abc"), dependencies), 1);
    EXPECT_EQ(CRegistryHelper::HasSubKey(QStringLiteral("m62"), dependencies), 1);
    // Deeper lies two levels down and M6 is merely the start of M62, so neither a recursive search
    // nor a prefix match would pass.
    EXPECT_EQ(CRegistryHelper::HasSubKey(QStringLiteral("Deeper"), dependencies), 0);
    EXPECT_EQ(CRegistryHelper::HasSubKey(QStringLiteral("M6"), dependencies), 0);
    EXPECT_EQ(CRegistryHelper::HasSubKey(QStringLiteral("M62"), QStringLiteral("Software\\Missing")), 0);
}

TEST_F(PluginStringsTest, StringsInTheConfiguredLanguage)
{
    // The rows that expect text need this module, so a failed lookup ends the test here instead of
    // failing them one by one.
    const resources::HMODULE module = resources::GetModuleHandle(QStringLiteral("StringsTest.dll"));
    ASSERT_NE(module, 0u);
    // String tables come in blocks of 16: id 4523 is 282 * 16 + 11, so it is entry 11 of block
    // 283, counting blocks from 1. A miss gives the same empty text as an empty entry, so a caller
    // can't tell the two apart.
    const struct {
        const char* what;
        uint16_t language;
        int id;
        QString text;
    } cases[] = {
        {"English, block 283 entry 11", 0x0409, 4523, QStringLiteral("Entry 11 of block 283")},
        {"an empty entry", 0x0409, 4524, QString()},
        {"a missing string of a block that exists", 0x0409, 2, QString()},
        {"a block that does not exist", 0x0409, 300, QString()},
        {"German", 0x0407, 1, QStringLiteral("Eins")},
        // A block missing in the chosen language is not looked for elsewhere.
        {"German lacks the block", 0x0407, 4523, QString()},
        {"a missing language", 0x0405, 1, QString()},
        {"an id out of range", 0x0409, 70000, QString()},
        {"a negative id", 0x0409, -1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The language is fixed when the loader is made, hence a new one for each row.
        CLanguageResource loader(c.language);
        loader.SetModule(module);
        EXPECT_EQ(loader.LoadString(c.id), c.text);
    }
    // Language 0 searches the thread's language.
    resources::setThreadLanguage(0x0407);
    CLanguageResource neutral(0);
    neutral.SetModule(module);
    EXPECT_EQ(neutral.LoadString(1), QStringLiteral("Eins"));
    // Without a module nothing is found.
    CLanguageResource none(0x0409);
    none.SetModule(0);
    EXPECT_EQ(none.LoadString(1), QString());
}

TEST_F(PluginStringsTest, ThePluginLoaderTakesTheSuiteLanguage)
{
    // This has to run before the Language value is stored: with no value the loader gets language
    // 0.
    EXPECT_EQ(PluginLanguageResource(QStringLiteral("stringstest.dll")).LangId(), 0);
    set(registry::kSuiteKey, QStringLiteral("Language"), REG_DWORD, dword(0x0407));
    // The setting is looked up when a loader is made, so a second one is needed to see 0x0407. The
    // module name is in lower case here and in mixed case in the test above; both find the same
    // strings.
    const CLanguageResource loader = PluginLanguageResource(QStringLiteral("stringstest.dll"));
    EXPECT_EQ(loader.LangId(), 0x0407);
    EXPECT_EQ(loader.LoadString(1), QStringLiteral("Eins"));
    // The language is still German, so the empty text is due to the module that does not exist.
    EXPECT_EQ(PluginLanguageResource(QStringLiteral("absent.dll")).LoadString(1), QString());
}

TEST_F(PluginStringsTest, WindowsVersions)
{
    using platform::OsVersionInfo;
    // Fills in just the three fields that the expected results differ by.
    const auto version = [](uint32_t platformId, uint32_t major, uint32_t minor) {
        OsVersionInfo v;
        v.platformId = platformId;
        v.majorVersion = major;
        v.minorVersion = minor;
        return v;
    };
    // On the 9x platform the minor version decides: 0, 10 and 90 give 2, 3 and 4. On NT, major
    // version 4 gives 5 and the later ones give 6, which is also the answer for Win32s.
    const struct {
        const char* what;
        OsVersionInfo info;
        int result;
    } cases[] = {
        {"95", version(platform::VER_PLATFORM_WIN32_WINDOWS, 4, 0), 2},
        {"98", version(platform::VER_PLATFORM_WIN32_WINDOWS, 4, 10), 3},
        {"Me", version(platform::VER_PLATFORM_WIN32_WINDOWS, 4, 90), 4},
        {"NT 4.0", version(platform::VER_PLATFORM_WIN32_NT, 4, 0), 5},
        {"NT 5.0", version(platform::VER_PLATFORM_WIN32_NT, 5, 0), 6},
        {"NT 6.1", version(platform::VER_PLATFORM_WIN32_NT, 6, 1), 6},
        {"Win32s", version(platform::VER_PLATFORM_WIN32s, 3, 1), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setOsVersionForTests(c.info);
        EXPECT_EQ(GetWindowsVersion(), c.result);
        // Without the extended form the basic one answers.
        platform::setOsVersionForTests(c.info, true);
        EXPECT_EQ(GetWindowsVersion(), c.result);
    }
    // With the override gone, the default version has to give 6 as well.
    platform::setOsVersionForTests(std::nullopt);
    EXPECT_EQ(GetWindowsVersion(), 6);
}

} // namespace
