// The registry primitives: what is stored for each kind of value, what reads
// back, and the answers of the checked operations.

#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/errors/vberror.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testenv.h"

using namespace Registry_funktions;

namespace {

// Writes values through the module's functions and checks them on two levels: the type and bytes
// in the registry, and the variant that reads back. Setup creates the settings key that the tests
// work on, and the raw helper reads it through the registry API, so a write is not judged by the
// module's own reader. The checked operations are then taken through missing keys, values out of
// range, restricted access and a forced failure, each step building on what the earlier ones left
// in the key.
class RegistryFunktionsTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        // Creation answers True only for a new key, so this also requires that the base setup
        // leaves no settings key behind.
        ASSERT_TRUE(RegKeyCreate(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("ReadOnStart")));
    }
    // Returns False if the key cannot be opened or either query fails. The type and data arguments
    // may already have been changed by then, so use them only after True.
    static bool raw(const QString& name, uint32_t& type, QByteArray& data)
    {
        registry::HKEY h = 0;
        if (registry::RegOpenKeyEx(HKEY_LOCAL_MACHINE, SettingsKey, 0, 0x19, &h) != 0)
            return false;
        uint32_t size = 0;
        // A null buffer asks for the size alone; the second query then fills a buffer of exactly
        // that length.
        bool ok = registry::RegQueryValueEx(h, name, &type, nullptr, &size) == 0;
        data = QByteArray(static_cast<qsizetype>(size), '\0');
        // Skipped when the size query failed, yet the key is still closed on both paths.
        ok = ok &&
             registry::RegQueryValueEx(h, name, &type, reinterpret_cast<uint8_t*>(data.data()), &size) == 0;
        registry::RegCloseKey(h);
        return ok;
    }
};

TEST_F(RegistryFunktionsTest, WrittenBytesAndTheirReadBack)
{
    // Text is stored in one byte per character with a closing NUL, which reads back as part of the
    // text; empty text stores no bytes at all. Numbers take four bytes, lowest first: 70000 is
    // 0x00011170, hence 70 11 01 00. A 16-bit -1 is sign-extended and comes back as 32-bit. A date
    // loses its time, 37000.75 becoming 37000, where rounding would give 37001.
    const struct {
        const char* label;
        RegVariant value;
        uint32_t type;
        QByteArray bytes;
        RegVariant readBack;
    } cases[] = {
        {"text", QStringLiteral("COM1"), registry::REG_SZ, QByteArray("COM1\0", 5),
         QString::fromLatin1("COM1\0", 5)},
        {"empty text", QString(), registry::REG_SZ, QByteArray(), QString()},
        {"8-bit text", QStringLiteral("Grüße €"), registry::REG_SZ,
         QByteArray("Gr\xfc\xdf"
                    "e \x80\0",
                    8),
         QStringLiteral("Grüße €") + QChar(0)},
        {"16-bit -1", int16_t(-1), registry::REG_DWORD, QByteArray("\xff\xff\xff\xff", 4), int32_t(-1)},
        {"32-bit", int32_t(70000), registry::REG_DWORD, QByteArray("\x70\x11\x01\x00", 4), int32_t(70000)},
        {"half to even", 8.5, registry::REG_DWORD, QByteArray("\x08\0\0\0", 4), int32_t(8)},
        {"date of the evening", RegDate{37000.75}, registry::REG_DWORD, QByteArray("\x88\x90\0\0", 4),
         int32_t(37000)},
        {"empty", std::monostate{}, registry::REG_DWORD, QByteArray(4, '\0'), int32_t(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case overwrites the same value, so type and length must be replaced along with the
        // content.
        ASSERT_TRUE(RegValueWrite(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("V"), c.value));
        uint32_t type = 0;
        QByteArray data;
        ASSERT_TRUE(raw(QStringLiteral("V"), type, data));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.bytes);
        RegVariant back;
        // Written as "V" and read as "v": value names are found regardless of case.
        ASSERT_TRUE(RegValueRead(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("v"), back));
        EXPECT_EQ(back, c.readBack);
    }
}

// Covers the NUL that text keeps when read back. The last case shows that the cut is at the first
// NUL, not just at the closing one: "a", NUL, "b", NUL gives "a".
TEST_F(RegistryFunktionsTest, TheTextTrimEndsAtTheFirstNul)
{
    const struct {
        QString read;
        QString trimmed;
    } cases[] = {{QString::fromLatin1("COM1\0", 5), "COM1"},
                 {QString(), QString()},
                 {"abc", "abc"},
                 {QString::fromLatin1("a\0b\0", 4), "a"}};
    for (const auto& c : cases)
        EXPECT_EQ(RegTextTrim(c.read), c.trimmed);
}

TEST_F(RegistryFunktionsTest, CheckedOperationsAnswerAsTheRegistryDid)
{
    const QString missingKey = SettingsKey + QStringLiteral("\\Missing");
    // A marker that shows whether a failed read touches the caller's variable; both a missing
    // value and a missing key must leave it alone.
    RegVariant v = QStringLiteral("unchanged");
    EXPECT_FALSE(RegValGetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Missing"), v));
    EXPECT_FALSE(RegValGetChecked(HKEY_LOCAL_MACHINE, missingKey, QStringLiteral("X"), v));
    EXPECT_EQ(v, RegVariant(QStringLiteral("unchanged")));

    // Setting a value does not create its key; the same call on the existing key succeeds and
    // leaves the 1 that the read-only step relies on.
    EXPECT_FALSE(RegValSetChecked(HKEY_LOCAL_MACHINE, missingKey, QStringLiteral("X"), int16_t(1)));
    EXPECT_TRUE(RegValSetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("X"), int16_t(1)));
    // Beyond 32 bits: the write raises, the checked set answers False.
    EXPECT_THROW(RegValueWrite(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Y"), 3e9), vb::Error);
    EXPECT_FALSE(RegValSetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Y"), 3e9));

    // Readable but not writable: nothing is written, and the answer says so.
    ASSERT_TRUE(registry::setKeyAccess(HKEY_LOCAL_MACHINE, SettingsKey, registry::Access::ReadOnly));
    EXPECT_FALSE(RegValSetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("X"), int16_t(2)));
    EXPECT_TRUE(RegValGetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("X"), v));
    // Still 1 and not the refused 2, and 32-bit although a 16-bit value was written.
    EXPECT_EQ(v, RegVariant(int32_t(1)));

    // An existing key is not "created"; without rights it cannot be found
    // either, so ensuring it shows the registry box.
    EXPECT_FALSE(RegKeyCreate(HKEY_LOCAL_MACHINE, SettingsKey, {}));
    // Ensuring accepts a key that is already there, so unlike creation its False means the key
    // could not be had.
    EXPECT_TRUE(RegKeyEnsure(HKEY_LOCAL_MACHINE, SettingsKey, {}));
    ASSERT_TRUE(registry::setKeyAccess(HKEY_LOCAL_MACHINE, SettingsKey, registry::Access::Unreadable));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, SettingsKey));
    EXPECT_FALSE(RegValGetChecked(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("X"), v));
    // Announced before the call that shows the box; the line after the call confirms the prompt.
    expectBox(QStringLiteral("Registry Error 0:   "));
    EXPECT_FALSE(RegKeyEnsure(HKEY_LOCAL_MACHINE, SettingsKey, {}));
    EXPECT_EQ(boxes.shown().back().prompt, QStringLiteral("Registry Error 0:   "));

    // A failing create of a missing key.
    registry::failNext(registry::Operation::Create, registry::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RegKeyCreate(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Other"), {}));
    // The forced failure applies to one create only. True here also shows that the failed attempt
    // left no key, as an existing one would answer False.
    EXPECT_TRUE(RegKeyCreate(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Other"), {}));
}

} // namespace
