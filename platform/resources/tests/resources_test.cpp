/*
 * Tests string-table libraries through real files: each test writes a table under a c: path, loads
 * it by the same path and checks handles, counts, texts and last errors. Good tables mostly come
 * from writeStringTable, so writer and parser are tested together, while broken ones are spelled
 * out byte by byte. Narrow and wide reads run on the same tables to show where their counts agree
 * and where they part.
 */
#include "platform/resources/resources.h"

#include "platform/system/cp1252.h"
#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"

using namespace resources;

namespace {

class ResourcesTest : public testsupport::TestEnv {
protected:
    // Uses the same mapPath as LoadLibrary, so a file written here is found under the same Windows
    // path.
    void write(const QString& windowsPath, const QByteArray& content)
    {
        ASSERT_TRUE(platform::writeFileAtomically(platform::mapPath(windowsPath), content));
    }
};

TEST_F(ResourcesTest, LoadFailuresSetTheLastError)
{
    write(QStringLiteral("c:\\Lng\\bad1.dll"), "12 no tab\n");
    write(QStringLiteral("c:\\Lng\\bad2.dll"), "5\tx\n5\ty\n");
    write(QStringLiteral("c:\\Lng\\bad3.dll"), "5\tunknown \\q escape\n");
    write(QStringLiteral("c:\\Lng\\bad4.dll"), "70000\tid out of range\n");
    // 0xE9 would open a three-byte sequence in UTF-8, but a space follows it.
    write(QStringLiteral("c:\\Lng\\bad5.dll"), "1\tCaf\xe9 not UTF-8\n");
    // The size is given because a plain char pointer would end at the NUL and leave only "1" as
    // the content.
    write(QStringLiteral("c:\\Lng\\bad6.dll"), QByteArray("1\0junk\tx\n", 10));
    write(QStringLiteral("c:\\Lng\\bad7.dll"), "1\ta\n\n2\tan empty line between entries\n");
    write(QStringLiteral("c:\\Lng\\bad8.dll"), "1\ta raw\ttab\n");
    write(QStringLiteral("c:\\Lng\\bad9.dll"), "+1\tsigned id\n");
    // A file beside the drive's folder, which no c: path may reach.
    ASSERT_TRUE(platform::writeFileAtomically(home() + QStringLiteral("/outside.dll"), "1\tx\n"));
    struct Case {
        const char* path;
        uint32_t error;
    } cases[] = {
        {"c:\\Lng\\PLMRES0407.dll", ERROR_MOD_NOT_FOUND},
        {"", ERROR_MOD_NOT_FOUND},
        {"c:\\Lng", ERROR_MOD_NOT_FOUND},
        {"c:\\Lng\\bad1.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad2.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad3.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad4.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad5.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad6.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad7.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad8.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\Lng\\bad9.dll", ERROR_BAD_EXE_FORMAT},
        {"c:\\..\\outside.dll", ERROR_MOD_NOT_FOUND},
        {"c:\\Lng\\..\\..\\outside.dll", ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The error must be read right after the failed load, before another call can replace it.
        EXPECT_EQ(LoadLibrary(QString::fromUtf8(c.path)), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ResourcesTest, LoadStringCopiesAsTheSystemDoes)
{
    QHash<uint32_t, QString> table;
    table.insert(449, QStringLiteral("Pelmora"));
    table.insert(450, QStringLiteral("a\tb\r\nc\\d"));
    table.insert(451, QString());
    // Each of these seven characters has a Windows-1252 form of one byte, so both forms count 7,
    // though the file's UTF-8 is longer.
    table.insert(452, QStringLiteral("before") + QChar(0) + QStringLiteral("after"));
    table.insert(453, QString(3000, u'x'));
    table.insert(454, QStringLiteral("Größe €"));
    write(QStringLiteral("c:\\Lng\\PLMRES0C0A.dll"), writeStringTable(table));

    // The flags play no part in the result.
    const HMODULE h = LoadLibraryEx(QStringLiteral("c:\\Lng\\PLMRES0C0A.dll"), 3);
    ASSERT_NE(h, 0u);
    // size includes the place of a terminator: 4 delivers three characters of "Pelmora", and 2048
    // delivers 2047 of the 3000 x's. Text 450 counts 8, since TAB, CR, LF and the backslash are
    // one character each after reading.
    struct Case {
        uint32_t id;
        int size;
        int count;
        QString text;
    } cases[] = {
        {449, 2048, 7, QStringLiteral("Pelmora")}, {450, 2048, 8, QStringLiteral("a\tb\r\nc\\d")},
        {449, 4, 3, QStringLiteral("Pel")},        {451, 2048, 0, QString()},
        {452, 2048, 6, QStringLiteral("before")},  {453, 2048, 2047, QString(2047, u'x')},
        {454, 2048, 7, QStringLiteral("Größe €")}, {999, 2048, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QString wide;
        EXPECT_EQ(LoadStringW(h, c.id, &wide, c.size), c.count);
        EXPECT_EQ(wide, c.text);
        // A successful call leaves the last error as it was, so it is checked only where nothing
        // was delivered.
        if (c.count == 0) {
            EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        QByteArray narrow;
        EXPECT_EQ(LoadStringA(h, c.id, &narrow, c.size), c.count);
        EXPECT_EQ(narrow, platform::toCp1252(c.text));
    }
    EXPECT_TRUE(FreeLibrary(h));
    QString wide;
    // After FreeLibrary the handle is unknown: reading delivers nothing and a second free fails.
    EXPECT_EQ(LoadStringW(h, 449, &wide, 2048), 0);
    EXPECT_FALSE(FreeLibrary(h));
}

TEST_F(ResourcesTest, LoadStringAAnswersTheBytesItDelivers)
{
    QHash<uint32_t, QString> table;
    // \U takes exactly eight hex digits, so the B after them is a letter of the text.
    table.insert(1, QStringLiteral("A\U0001F600B")); // a surrogate pair becomes one "?"
    write(QStringLiteral("c:\\Lng\\t.dll"), writeStringTable(table));
    const HMODULE h = LoadLibrary(QStringLiteral("c:\\Lng\\t.dll"));
    ASSERT_NE(h, 0u);
    QByteArray narrow;
    EXPECT_EQ(LoadStringA(h, 1, &narrow, 2048), 3);
    EXPECT_EQ(narrow, QByteArray("A?B"));
    EXPECT_EQ(LoadStringA(h, 1, &narrow, 3), 2); // the buffer counts bytes
    EXPECT_EQ(narrow, QByteArray("A?"));
    QString wide;
    // The wide form keeps both halves of the pair: 1 + 2 + 1 units.
    EXPECT_EQ(LoadStringW(h, 1, &wide, 2048), 4);
    FreeLibrary(h);
}

TEST_F(ResourcesTest, EmptyLinesMayEndTheFile)
{
    // The CR of a CRLF is cut before empty lines are dropped, so "\r\n" at the end counts as empty
    // too. A last line without a line end is complete, and an empty file is a table without
    // entries, which still gets a handle.
    for (const char* content : {"1\tx\n\n", "1\tx\r\n\r\n", "1\tx\n\n\n", "1\tx", ""}) {
        SCOPED_TRACE(content);
        write(QStringLiteral("c:\\Lng\\e.dll"), content);
        const HMODULE h = LoadLibrary(QStringLiteral("c:\\Lng\\e.dll"));
        EXPECT_NE(h, 0u);
        FreeLibrary(h);
    }
}

} // namespace
