/*
 * Checks module handles, resource lookup by type, id and language, file versions, and the walk
 * through a string block. The first three tests work on one module, TestModule.dll, and compare
 * what FindResourceEx delivers with texts and bytes known beforehand; the last builds its own
 * blocks in memory. Thread language and program module name are settings outside the fixture, so
 * it resets both after each test.
 */
#include "platform/resources/modules.h"

#include "platform/testsupport/testenv.h"

#include <QFile>

using namespace resources;

namespace {

class ModulesTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        // Without these resets a language or program name set in one test would still hold in the
        // next, where language 0 and the empty module name depend on them.
        setThreadLanguage(0);
        setProgramModuleName({});
        TestEnv::TearDown();
    }

    // Looked up anew at each use; the capital extension also relies on names being matched without
    // regard to case.
    static HMODULE module() { return GetModuleHandle(QStringLiteral("TestModule.DLL")); }

    // The entries of a string block as texts; none when the block is missing.
    static std::optional<QStringList> block(uint32_t id, uint16_t lang)
    {
        // id is the number of a block, not of a string: string n is entry n % 16 of block n / 16 +
        // 1.
        const auto data = FindResourceEx(module(), RT_STRING, id, lang);
        if (!data)
            return std::nullopt;
        QStringList entries;
        uint32_t at = 0;
        // A block holds 16 entries in a row, each a little-endian 16-bit length followed by that
        // many UTF-16 units. An entry without text still takes its two length bytes, so none may
        // be skipped.
        for (int k = 0; k < 16; ++k) {
            EXPECT_LE(at + 2, data->size);
            const uint16_t length = static_cast<uint16_t>(data->data[at] | data->data[at + 1] << 8);
            at += 2;
            QString text;
            for (uint16_t i = 0; i < length; ++i, at += 2)
                text += QChar(static_cast<char16_t>(data->data[at] | data->data[at + 1] << 8));
            entries << text;
        }
        // The sixteenth entry must end exactly at the block's end, with no bytes left over.
        EXPECT_EQ(at, data->size);
        return entries;
    }
};

TEST_F(ModulesTest, ModulesAreFoundByFileName)
{
    const HMODULE h = module();
    ASSERT_NE(h, 0u);
    // Folder and case do not count, with either kind of slash.
    EXPECT_EQ(GetModuleHandle(QStringLiteral("c:\\Programs\\testmodule.dll")), h);
    EXPECT_EQ(GetModuleHandle(QStringLiteral("/opt/x/TESTMODULE.dll")), h);
    EXPECT_EQ(moduleFileName(h), QStringLiteral("testmodule.dll"));
    EXPECT_EQ(GetModuleHandle(QStringLiteral("missing.dll")), 0u);
    EXPECT_FALSE(FindResourceEx(0, RT_STRING, 1, 0x0409));

    // The program's own module answers to the name it is given.
    EXPECT_EQ(GetModuleHandle(), 0u);
    setProgramModuleName(QStringLiteral("TestModule.dll"));
    EXPECT_EQ(GetModuleHandle(), h);
    EXPECT_EQ(resourceChain().value(0), QStringLiteral("testmodule.dll"));
    EXPECT_EQ(FindResourceHandle(RT_GROUP_ICON, 7), h);
    EXPECT_EQ(FindResourceHandle(RT_GROUP_ICON, 8), 0u);
}

TEST_F(ModulesTest, StringBlocksByLanguage)
{
    // Id 4523 lies in block 283 as entry 11; id 4524 is there with no text.
    const auto english = block(283, 0x0409);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->value(11), QStringLiteral("Block 283, entry 11"));
    EXPECT_EQ(english->value(12), QString());
    EXPECT_EQ(block(1, 0x0409)->value(15), QStringLiteral("Fifteen"));
    EXPECT_EQ(block(2, 0x0409)->value(0), QStringLiteral("Sixteen"));
    EXPECT_FALSE(block(3, 0x0409));
    EXPECT_FALSE(block(0, 0x0409));

    // An exact language has only its own blocks; a missing language none.
    EXPECT_EQ(block(1, 0x0407)->value(1), QStringLiteral("Eins"));
    EXPECT_FALSE(block(283, 0x0407));
    EXPECT_FALSE(block(1, 0x0405));

    // Language 0 takes the thread's language first, block by block.
    setThreadLanguage(0x0407);
    EXPECT_EQ(block(1, 0)->value(1), QStringLiteral("Eins"));
    // Block 283 has no German form, so language 0 goes on to the English one, although block 1 was
    // found in German.
    EXPECT_EQ(block(283, 0)->value(11), QStringLiteral("Block 283, entry 11"));
    // 0x0C07 & 0x3FF is 7, and 7 with the default sublanguage 1 << 10 gives 0x0407, where "Eins"
    // is.
    setThreadLanguage(0x0C07); // German (Austria): the primary language's default form
    EXPECT_EQ(block(1, 0)->value(1), QStringLiteral("Eins"));
}

TEST_F(ModulesTest, MarkersIconsAndVersions)
{
    const auto marker = FindResourceEx(module(), RT_LANGUAGE_MARKER, 1, 0x0407);
    ASSERT_TRUE(marker);
    // The marker holds its own language, 0x0407, as four little-endian bytes. The size is given
    // because the literal contains NULs.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(marker->data), marker->size),
              QByteArray("\x07\x04\0\0", 4));
    EXPECT_FALSE(FindResourceEx(module(), RT_LANGUAGE_MARKER, 1, 0x0405));

    // The icon is found even when asked for in 0x0405, a language in which the marker above is
    // missing.
    const auto icon = FindResourceEx(module(), RT_GROUP_ICON, 7, 0x0405);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(icon->data), icon->size).startsWith("\x89PNG"));
    EXPECT_FALSE(FindResourceEx(module(), RT_GROUP_ICON, 8, 0));
    // Pointers given out stay the same for the same resource.
    EXPECT_EQ(FindResourceEx(module(), RT_GROUP_ICON, 7, 0)->data, icon->data);

    // A file's version: the module of its name, when the file exists.
    const QString dll = home() + QStringLiteral("/TestModule.dll");
    EXPECT_FALSE(GetFileVersion(dll));
    QFile file(dll);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The file is empty, so the numbers cannot come from its content; the same empty file under
    // another name has no version.
    EXPECT_EQ(GetFileVersion(dll), (std::array<uint16_t, 4>{5, 0, 2, 17}));
    const QString other = home() + QStringLiteral("/other.dll");
    QFile(dll).copy(other);
    EXPECT_FALSE(GetFileVersion(other));
}

TEST_F(ModulesTest, ABlockIsWalkedInsideItsBounds)
{
    // Writes each unit low byte first, the order in which string blocks are stored.
    const auto block = [](std::initializer_list<uint16_t> units) {
        QByteArray bytes;
        for (uint16_t u : units)
            bytes.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
        return bytes;
    };
    // Entry 1 of the second case claims 9 units where one is left. In the fourth, entry 0 claims
    // 0xFFFF units, so entry 1 would start at byte 2 + 2 * 65535 = 131072 of a block of four.
    const struct {
        const char* what;
        QByteArray bytes;
        int entry;
        QString text;
    } cases[] = {
        {"entry 1 after entry 0", block({1, 'A', 2, 'B', 'C'}), 1, QStringLiteral("BC")},
        {"a length running past the end", block({1, 'A', 9, 'B'}), 1, QString()},
        {"a block ending before the entry", block({1, 'A'}), 5, QString()},
        {"a huge length skipping past the end", block({0xFFFF, 'A'}), 1, QString()},
        {"an odd byte at the end", block({1, 'A'}) + 'x', 1, QString()},
        {"an empty block", QByteArray(), 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // data only points into c.bytes, which must outlive the call below.
        const ResourceData data{reinterpret_cast<const uint8_t*>(c.bytes.constData()),
                                           static_cast<uint32_t>(c.bytes.size())};
        EXPECT_EQ(stringFromBlock(data, c.entry), c.text);
    }
}

} // namespace
