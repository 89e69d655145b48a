#include "platform/system/clock.h"
#include "platform/system/controlchars.h"
#include "platform/system/cp1252.h"
#include "platform/system/forked.h"
#include "platform/system/nocase.h"
#include "platform/system/paths.h"

#include "platform/system/testing/state_folder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Cp1252, RoundTripAndReplacement)
{
    const QString text = QString::fromUtf8("Müller €“x”");
    const QByteArray bytes = platform::toCp1252(text);
    EXPECT_EQ(bytes, QByteArray("M\xFCller \x80\x93x\x94"));
    EXPECT_EQ(platform::fromCp1252(bytes), text);
    // No 1252 form: one "?" per character, also for a surrogate pair.
    EXPECT_EQ(platform::toCp1252(QString::fromUtf8("a中😀b")), QByteArray("a??b"));
    // The unassigned bytes survive a round trip.
    EXPECT_EQ(platform::toCp1252(platform::fromCp1252(QByteArray("\x81\x8D"))), QByteArray("\x81\x8D"));
    // A whole text reads as its bytes one by one, every byte value included.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString read = platform::fromCp1252(all);
    ASSERT_EQ(read.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(read[b], platform::cp1252Char(static_cast<unsigned char>(b))) << b;
    EXPECT_TRUE(platform::fromCp1252(QByteArray()).isEmpty());
}

// A byte of 0x80..0x9F is read as its own character wherever it stands in a
// longer text: at its start, inside, in its last few bytes, or twice.
TEST(Cp1252, HighBytesAnywhereInALongText)
{
    const QByteArray ascii = "BEGIN:VCARD\r\nN:Smith";
    for (qsizetype at = 0; at < ascii.size(); ++at) {
        for (const QByteArray& high : {QByteArray("\x80"), QByteArray("\x9F\xE9")}) {
            QByteArray bytes = ascii;
            bytes.insert(at, high);
            SCOPED_TRACE(testing::Message() << "at " << at << ", " << high.size() << " bytes");
            QString expected;
            for (const char b : bytes)
                expected += platform::cp1252Char(static_cast<unsigned char>(b));
            EXPECT_EQ(platform::fromCp1252(bytes), expected);
        }
    }
}

// Every answer is Qt's own case-insensitive one, also where a character
// beyond ASCII folds to an ASCII letter.
TEST(NoCase, AnswersAsQtsFullCaseFolding)
{
    const QString kelvin = QString(QChar(0x212A));
    struct Case {
        QString a, b;
    };
    const Case cases[] = {
        {"TEL", "tel"},
        {"Home", "HOME"},
        {"HOME", "HOMe2"},
        {"", ""},
        {"WORK", "WORT"},
        {"a", "A "},
        {kelvin, "k"},
        {"WOR" + kelvin, "work"},
        {"M\u00fcller", "M\u00dcLLER"},
        {"\\TeLeCom\\", "\\telecom\\"},
        {"@[", "`{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + u'|' + c.b).toStdString());
        EXPECT_EQ(platform::equalNoCase(c.a, c.b), c.a.compare(c.b, Qt::CaseInsensitive) == 0);
        EXPECT_EQ(platform::equalNoCase(QStringView(c.a), QLatin1StringView(c.b.toLatin1())),
                  QStringView(c.a).compare(QLatin1StringView(c.b.toLatin1()), Qt::CaseInsensitive) == 0);
        const QString text = "CELL;" + c.a + ";PREF";
        EXPECT_EQ(platform::containsNoCase(text, c.b), text.contains(c.b, Qt::CaseInsensitive));
        EXPECT_EQ(platform::startsWithNoCase(c.a + "\\pb", c.b),
                  (c.a + "\\pb").startsWith(c.b, Qt::CaseInsensitive));
    }
}

// A value read from a phone loses its control characters (DEL among them)
// wherever they stand, and keeps tabs, line ends and every other character;
// a value without any is handed back as the very same text, uncopied.
TEST(ControlCharacters, DroppedWhereverTheyStandAndNothingElse)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"Name;Given", "Name;Given"},
        {"a\tb\r\nc", "a\tb\r\nc"},
        {QStringLiteral("\x01Name"), "Name"},
        {QStringLiteral("Na\x1fme\x7f"), "Name"},
        {QStringLiteral("\x00\x08\x0b\x0c\x1b"), ""},
        {QStringLiteral("M\u00fcller\x7f \u0080\u009f\U0001F600"),
         QStringLiteral("M\u00fcller \u0080\u009f\U0001F600")},
        {QString(QChar(0x7F)) + "\t" + QChar(0x7E), "\t~"},
        // Longer values, looked at several characters at a time.
        {QStringLiteral("0123456789abcdef\x01"), "0123456789abcdef"},
        {QStringLiteral("0123\x7f" "4567"), "01234567"},
        {QStringLiteral("abcdefgh\tijkl\x1fmnop\r\n"), "abcdefgh\tijklmnop\r\n"},
        {QStringLiteral("\u8000\uffff\u7f7f\u0120\u017f\u7f00\u2020\u001f\u0020"),
         QStringLiteral("\u8000\uffff\u7f7f\u0120\u017f\u7f00\u2020\u0020")},
        {QStringLiteral("\u8000\uffff\u7f7f\u0120\u017f\u7f00\u2020\u0021"),
         QStringLiteral("\u8000\uffff\u7f7f\u0120\u017f\u7f00\u2020\u0021")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const QString out = platform::withoutControlCharacters(c.in);
        EXPECT_EQ(out, c.out);
        if (c.in == c.out && !c.in.isEmpty()) {
            EXPECT_EQ(out.constData(), c.in.constData());
        }
    }
}

// A control character is dropped wherever it stands in a long value, and a
// tab kept, among characters the scan passes over several at a time (units
// whose high or low byte alone would read as a control character).
TEST(ControlCharacters, FoundAtEveryPlaceOfALongValue)
{
    const char16_t fill[] = {u'a', 0x20, 0x7E, 0x80, 0x8000, 0xFFFF, 0x7F00, 0x017F, 0x1F20, 0x001F + 0x100};
    const char16_t controls[] = {0x00, 0x1F, 0x7F, 0x0B};
    for (qsizetype n = 1; n <= 40; ++n) {
        QString plain(n, Qt::Uninitialized);
        for (qsizetype j = 0; j < n; ++j)
            plain[j] = QChar(fill[size_t(j + n) % std::size(fill)]);
        for (qsizetype k = 0; k < n; ++k) {
            SCOPED_TRACE(testing::Message() << "length " << n << ", at " << k);
            QString text = plain;
            text[k] = QChar(controls[size_t(k) % std::size(controls)]);
            EXPECT_EQ(platform::withoutControlCharacters(text), QString(text).remove(k, 1));
            text[k] = u'\t';
            EXPECT_EQ(platform::withoutControlCharacters(text).constData(), text.constData());
        }
    }
}

// The number a process remembers with its state tells its own state from
// the parent's in a forked child and in the child's child, and stays as it
// was in the parent.
TEST(ForkGeneration, DiffersInEveryForkedProcessAndStaysInTheParent)
{
    const uint64_t parent = platform::forkGeneration();
    EXPECT_NE(parent, 0u);
    // The child's answer, and its own child's, as its exit status.
    const auto childStatus = [](const auto& inChild) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(inChild());
        int status = -1;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(childStatus([parent] {
                  const uint64_t child = platform::forkGeneration();
                  if (child == parent || child == 0 || platform::forkGeneration() != child)
                      return 1;
                  const pid_t grandchild = ::fork();
                  if (grandchild == 0) {
                      const uint64_t own = platform::forkGeneration();
                      ::_exit(own != parent && own != child ? 0 : 2);
                  }
                  int status = -1;
                  if (::waitpid(grandchild, &status, 0) != grandchild || !WIFEXITED(status))
                      return 3;
                  return WEXITSTATUS(status) != 0              ? WEXITSTATUS(status)
                         : platform::forkGeneration() == child ? 0
                                                               : 4;
              }),
              0);
    EXPECT_EQ(platform::forkGeneration(), parent);
}

// The layer below the shared fixture: a state folder of the test's own,
// and the clock set back to the system's after each test.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(state.isValid()); }
    void TearDown() override { platform::Clock::setSystem(); }
    QString home() const { return state.path(); }

    systemtesting::StateFolder state;
};

TEST_F(PathsTest, DriveMapsIntoStateFolder)
{
    EXPECT_EQ(platform::mapPath(QStringLiteral("c:")), home() + QStringLiteral("/drive_c"));
    EXPECT_EQ(platform::mapPath(QStringLiteral("C:\\Lng\\PLMRES0809")),
              home() + QStringLiteral("/drive_c/Lng/PLMRES0809"));
    EXPECT_EQ(platform::mapPath(QStringLiteral("sub\\x.txt")), QStringLiteral("sub/x.txt"));
}

TEST_F(PathsTest, DrivePathsStayInsideTheDrivesFolder)
{
    struct Case {
        const char* windows;
        const char* local; // below $CORVINA_HOME; null for refused
    } cases[] = {
        {"c:\\..", nullptr},
        {"c:\\..\\..\\..\\etc\\passwd", nullptr},
        {"c:\\Lng\\..\\..\\registry.txt", nullptr},
        {"c:/a/../../b", nullptr},
        {"c:..\\x", nullptr},
        {"c:\\Lng\\..\\x", "/drive_c/x"},
        {"c:\\a\\.\\b\\\\c\\", "/drive_c/a/b/c"},
        {"d:\\a\\..", "/drive_d"},
        {"\\MobFile.txt", "/drive_c/MobFile.txt"},
        {"\\..\\etc\\passwd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(platform::mapPath(QString::fromUtf8(c.windows)),
                  c.local ? home() + QString::fromUtf8(c.local) : QString());
    }
}

TEST_F(PathsTest, AtomicWriteReplacesWholeFile)
{
    const QString path = home() + QStringLiteral("/a/b/file.txt");
    ASSERT_TRUE(platform::writeFileAtomically(path, "old content"));
    ASSERT_TRUE(platform::writeFileAtomically(path, "new"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    QString error;
    EXPECT_FALSE(platform::writeFileAtomically(QStringLiteral("/proc/nope/x"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file is written only where its bytes change: the same bytes, in any
// pieces, leave it as it is (the same file); a text longer, shorter or other
// in any byte replaces it.
TEST_F(PathsTest, AtomicWriteLeavesAFileThatHoldsTheBytesAlready)
{
    const QString path = home() + QStringLiteral("/kept.txt");
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Case {
        const char* held;
        std::vector<const char*> pieces;
        bool kept;
    };
    const Case cases[] = {
        {"abcdef", {"abcdef"}, true},
        {"abcdef", {"ab", "", "cde", "f"}, true},
        {"", {}, true},
        {"abcdef", {"abc"}, false},
        {"abc", {"abc", "def"}, false},
        {"abcdef", {"abcdeX"}, false},
        {"abcdef", {"", "Xbcdef"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " <- " + std::to_string(c.pieces.size()) + " pieces");
        ASSERT_TRUE(platform::writeFileAtomically(path, QByteArray(c.held)));
        const ino_t before = inode();
        QByteArray whole;
        ASSERT_TRUE(platform::writeFileAtomically(path, [&](const platform::PieceWriter& put) {
            for (const char* piece : c.pieces)
                put(QByteArrayView(piece));
        }));
        for (const char* piece : c.pieces)
            whole += piece;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), whole);
        EXPECT_EQ(inode() == before, c.kept);
    }
    // A file of many blocks, written again line by line: the same lines keep
    // it; one byte other far past the start, or one line fewer, replaces it.
    QList<QByteArray> lines;
    for (int i = 0; i < 20000; ++i)
        lines << QByteArray::number(i).repeated(1 + i % 7) + "\r\n";
    const auto writeLines = [&](qsizetype count, qsizetype changed) {
        return platform::writeFileAtomically(path, [&](const platform::PieceWriter& put) {
            for (qsizetype i = 0; i < count; ++i) {
                QByteArray line = lines[i];
                if (i == changed)
                    line[0] = 'X';
                put(line);
            }
        });
    };
    ASSERT_TRUE(writeLines(lines.size(), -1));
    ino_t before = inode();
    ASSERT_TRUE(writeLines(lines.size(), -1));
    EXPECT_EQ(inode(), before);
    ASSERT_TRUE(writeLines(lines.size(), 15000));
    EXPECT_NE(inode(), before);
    before = inode();
    ASSERT_TRUE(writeLines(lines.size() - 1, 15000));
    EXPECT_NE(inode(), before);
}

TEST_F(PathsTest, ManualClockAdvancesAndNotifies)
{
    const QDateTime start(QDate(2024, 2, 28), QTime(23, 59, 0));
    platform::Clock::setManual(start);
    int told = 0;
    const int id = platform::Clock::subscribe([&] { ++told; });
    const qint64 mono = platform::Clock::monotonicMs();
    platform::Clock::advance(120000);
    EXPECT_EQ(platform::Clock::now(), QDateTime(QDate(2024, 2, 29), QTime(0, 1, 0)));
    EXPECT_EQ(platform::Clock::monotonicMs() - mono, 120000);
    EXPECT_EQ(told, 1);
    platform::Clock::unsubscribe(id);
    platform::Clock::advance(1);
    EXPECT_EQ(told, 1);
}

} // namespace
