// The calendar's pairs file MobCal.txt read back: the lines it takes, the
// lines it leaves out, and a missing file.
#include "pelmora/foundation/allgemein_calpairs.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Points HomeDir at a folder where each test writes its own MobCal.txt before ReadCalendarPairs
// reads it.
class CalendarPairsFile : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        // Must follow the base SetUp, whose prog().reset() would clear it again.
        prog().HomeDir = QStringLiteral("c:\\pelmora");
    }
    static QString path() { return platform::mapPath(QStringLiteral("c:\\pelmora\\MobCal.txt")); }
    // ASSERT_TRUE needs a void function and on failure leaves only this helper, not the calling
    // test. The file is closed when f goes out of scope, so its bytes are written out before the
    // read.
    static void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).path());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// Every case overwrites the same file and compares the whole table, so a bad line taken in or a
// pair left over from the case before fails the check.
TEST_F(CalendarPairsFile, TakesWellFormedLinesAndLeavesTheRestOut)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QHash<int32_t, QString> expected;
    };
    const QString umlautId = QString::fromUtf8("ID-\xc3\xa4\xc3\xb6");
    const Case cases[] = {
        {"lines as the program writes them", "0\tID-A\r\n7\tID-B\r\n", {{0, "ID-A"}, {7, "ID-B"}}},
        {"last line without its end, bare line feeds", "3\tID-C\n12\tID-D", {{3, "ID-C"}, {12, "ID-D"}}},
        {"blanks around a line, blank lines between", "  4\tID-E \r\n\r\n\n\t5\tID-F\t\r\n",
         {{4, "ID-E"}, {5, "ID-F"}}},
        {"a UTF-8 id", QByteArray("9\t") + umlautId.toUtf8() + "\r\n", {{9, umlautId}}},
        {"three fields, no tab, no id, no index",
         "1\tID-G\tmore\r\n2 ID-H\r\n3\t\r\n\tID-I\r\n6\tID-J\r\n", {{6, "ID-J"}}},
        {"an index that is no number or below 0", "x\tID-K\r\n-1\tID-L\r\n1x\tID-M\r\n8\tID-N\r\n",
         {{8, "ID-N"}}},
        {"a later line for a place wins", "2\tID-O\r\n2\tID-P\r\n", {{2, "ID-P"}}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        // Planted before each read to show that reading the pairs also empties the held
        // appointments, even when the file is empty.
        prog().HeldStoreAppointments.insert(1, QStringLiteral("held before"));
        Allgemein::ReadCalendarPairs();
        EXPECT_EQ(prog().CalendarPairs, c.expected);
        EXPECT_TRUE(prog().HeldStoreAppointments.isEmpty());
    }
}

TEST_F(CalendarPairsFile, MissingFileLeavesNoPairs)
{
    writeFile("1\tID-A\r\n");
    Allgemein::ReadCalendarPairs();
    // Makes sure a pair was there first; otherwise the empty table at the end would not show that
    // a missing file clears the old pairs.
    ASSERT_EQ(prog().CalendarPairs.size(), 1);
    ASSERT_TRUE(QFile::remove(path()));
    Allgemein::ReadCalendarPairs();
    EXPECT_TRUE(prog().CalendarPairs.isEmpty());
}

} // namespace
