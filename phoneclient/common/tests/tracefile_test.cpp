// The trace log: its configuration from the registry, the header, the
// levels, the time stamps and the file's folder.

#include "phoneclient/common/tracefile.h"
#include "platform/com/object.h"
#include "platform/registry/registry.h"
#include "platform/registry/testing/registry_values.h"
#include "platform/system/osversion.h"
#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace registry;

namespace {

// The line that frames the header. traceLines looks for its last occurrence to find where the
// trace lines begin.
const char kRule[] =
    "******************************************Trace RLX***************************************************";

// A counter and a local time the test sets.
class FixedTime : public CTraceFile::TimeSource {
public:
    // While this is empty the clock reports no high-resolution counter, and the header is expected
    // to show ST and 15625.00 us instead of HR and the length of a tick.
    std::optional<int64_t> freq;
    int64_t count = 0;
    QDateTime now;
    std::optional<int64_t> frequency() const override { return freq; }
    int64_t counter() const override { return count; }
    QDateTime localNow() const override { return now; }
};

// Runs each test in the test environment's home folder with a clock that stands still until the
// test moves it.
class TraceFileTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        m_oldCurrent = QDir::currentPath();
        // The default name Trace.txt has no folder, so the current folder decides where the file
        // lands.
        QDir::setCurrent(home());
        // The expected stamps all build on this time, 10:20:30.123.
        m_time->now = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 123));
    }
    void TearDown() override
    {
        QDir::setCurrent(m_oldCurrent);
        // The version set for a test is kept outside the fixture, so it has to be taken back here
        // or it would reach the next test.
        platform::setOsVersionForTests(std::nullopt);
        TestEnv::TearDown();
    }

    // Writes the trace settings to the registry; an argument left out writes no value. Tests call
    // it before they construct the CTraceFile that is to use the settings. A failed ASSERT_TRUE
    // leaves only this function, and the test itself runs on.
    static void configure(std::optional<uint32_t> flags, std::optional<QString> fileName = std::nullopt)
    {
        const QString key = QStringLiteral("Software\\Orvanta\\Corvina 5.0\\QZT");
        ASSERT_TRUE(registrytesting::makeRegistryKey(key));
        if (flags)
            registrytesting::setRegistryNumber(key, QStringLiteral("Flags"), *flags);
        if (fileName)
            registrytesting::setRegistryText(key, QStringLiteral("FileName"), *fileName);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The lines written after the header.
    static QList<QByteArray> traceLines(const QByteArray& text)
    {
        const qsizetype end = text.lastIndexOf(QByteArray(kRule) + "\n\n");
        // sizeof counts the closing NUL, so sizeof + 1 is the length of the rule plus 2, which
        // skips the rule and both newlines after it. Text that ends in a newline gives an empty
        // last element.
        return text.mid(end + qsizetype(sizeof(kRule)) + 1).split('\n');
    }
    // Shared with the trace object, so a change made here after construction shows in its next
    // stamp.
    std::shared_ptr<FixedTime> m_time = std::make_shared<FixedTime>();
    QString m_oldCurrent;
};

TEST_F(TraceFileTest, SwitchedOffItTouchesNothing)
{
    // The first round has no Flags value at all, the second a Flags value of 0; both must count as
    // switched off.
    for (const std::optional<uint32_t> flags : {std::optional<uint32_t>(), std::optional<uint32_t>(0u)}) {
        configure(flags);
        CTraceFile trace(m_time);
        trace.Trace(1, "never %d", 1);
        EXPECT_EQ(trace.Flags(), 0u);
        EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/Trace.txt")));
    }
}

TEST_F(TraceFileTest, LevelsAndTheHeaderWithoutHighResolutionClock)
{
    // Level n is switched on by bit n - 1: 6 is binary 110, so levels 2 and 3 are written and
    // level 1 is not.
    configure(0x00000006);
    CTraceFile trace(m_time);
    EXPECT_EQ(trace.FileName(), QStringLiteral("Trace.txt"));
    trace.Trace(1, "level %d", 1);
    trace.Trace(2, "level %d", 2);
    // 30.123 s plus 1.005 s gives the 10:20:31:128 of the level 3 line.
    m_time->now = m_time->now.addMSecs(1005);
    trace.Trace(3, "level %s", "three");
    // Levels outside 1 to 28 are never written (no shift past the word).
    for (int level : {0, -1, 29, 31, 32, 33, 64, INT_MIN, INT_MAX})
        trace.Trace(level, "out of range %d", level);
    const QByteArray expected = QByteArray("\n\n") + kRule + "\n" +
                                "\n\n************************Generated: 05:03:2024 10:20:30:123 ******* ST  "
                                "15625.00 us ****************\n" +
                                kRule + "\n\n" + "10:20:30:123 2 level 2\n" + "10:20:31:128 3 level three\n";
    // The whole file is compared, which also proves that level 1 and the levels out of range left
    // nothing behind.
    EXPECT_EQ(read(QStringLiteral("Trace.txt")), expected);
}

TEST_F(TraceFileTest, WindowsLineComponentsAndLevelThreeOnly)
{
    // Bit 31 asks for the Windows line, bit 30 for the component lines, and the 4 switches on
    // level 3 alone.
    configure(0xC0000004, QStringLiteral("c:\\trace.log"));
    // Ten million ticks a second make one tick 0.10 us, the figure expected after HR in the
    // header.
    m_time->freq = 10'000'000;
    m_time->count = 0;
    platform::OsVersionInfo v;
    v.majorVersion = 5;
    v.minorVersion = 1;
    v.buildNumber = 0x10A28; // only the low 16 bits are shown: 2600
    v.servicePackMajor = 3;
    platform::setOsVersionForTests(v);
    CTraceFile trace(m_time);
    trace.Trace(2, "dropped");
    trace.Trace(3, "kept");
    const QByteArray text = read(platform::mapPath(QStringLiteral("c:\\trace.log")));
    // With a high-resolution counter the header's time has six decimals. The trace line checked
    // below still has three, because flag 0x10000000 is not set.
    EXPECT_TRUE(
        text.contains("************************Generated: 05:03:2024 10:20:30:123000 ******* HR  0.10 us "
                      "***************\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("*  Microsoft Windows NT\tVersion 5.1 (Build 2600)   Service Pack 03.00 \t\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("*  RLXServer.exe\tnot registred.\n*  RLXShellExt.dll\tnot registred.\n"));
    // The empty last element comes from the newline that ends the only trace line.
    EXPECT_EQ(traceLines(text), (QList<QByteArray>{"10:20:30:123 3 kept", ""}));

    // Without the extended version the service pack is 18 blanks.
    configure(0x80000004, QStringLiteral("c:\\basic.log"));
    platform::setOsVersionForTests(v, true);
    CTraceFile basic(m_time);
    EXPECT_TRUE(read(platform::mapPath(QStringLiteral("c:\\basic.log")))
                    .contains("Version 5.1 (Build 2600)   " + QByteArray(18, ' ') + "\t\n"));
}

TEST_F(TraceFileTest, TheServerComponentWithItsVersion)
{
    // The server program named by its registration carries a version.
    const QString program = platform::mapPath(QStringLiteral("c:\\RLX\\RLXServer.exe"));
    ASSERT_TRUE(platform::writeFileAtomically(program, "program"));
    const com::CLSID server{QStringLiteral("{D73D7EA8-AD8A-11D3-A271-00105A3B325A}")};
    // The factory does nothing but fail, as no object is needed: the test is about the program
    // path given with the registration.
    com::RegisterClassObject(
        server, {}, [](com::ComPtr<com::IUnknown>*) { return com::E_FAIL; },
        QStringLiteral("c:\\RLX\\RLXServer.exe"));
    // Bit 30 without bit 31: the component lines are wanted, the Windows line is not.
    configure(0x40000001);
    CTraceFile trace(m_time);
    const QByteArray text = read(QStringLiteral("Trace.txt"));
    EXPECT_TRUE(text.contains("*  RLXServer.exe\t\t FileVersion 3 , 2 , 0 , 17\t\t\t\t\t\t\t\t\t\t\t\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("*  RLXShellExt.dll\tnot registred.\n"));
    // Another test expects the server to be unregistered, so the registration must not outlive
    // this one.
    com::RevokeClassObject(server);
}

TEST_F(TraceFileTest, TimeStampsFromTheCounter)
{
    // A counter that has run for long: its ticks times 10,000,000 no longer
    // fit 64 bits, and the stamp must still be the time.
    m_time->freq = 10'000'000;
    // The product would be 9e24, while a signed 64-bit number ends at about 9.2e18.
    m_time->count = 900'000'000'000'000'000;
    configure(0x10000001);
    CTraceFile trace(m_time);
    m_time->count += 15'004'567; // 1.5004567 s later
    // 30.123 s plus 1.5004567 s is 31.6234567 s; the last digit is cut off, not rounded up to
    // 623457.
    EXPECT_EQ(trace.FormatTraceTime(), QByteArray("10:20:31:623456"));

    // Milliseconds, and a counter slower than ten ticks a second.
    m_time->freq = 3;
    // Close to the top of the signed 64-bit range, yet with room for the 4 ticks added below.
    m_time->count = 9'000'000'000'000'000'000;
    configure(0x00000001);
    CTraceFile slow(m_time);
    m_time->count += 4; // 1.333... s later
    // 30.123 s plus 4/3 s is 31.456 s. Without flag 0x10000000 the stamp stops at milliseconds.
    EXPECT_EQ(slow.FormatTraceTime(), QByteArray("10:20:31:456"));
}

TEST_F(TraceFileTest, TheHeaderOfASecondLibraryEmptiesTheFile)
{
    configure(0x00000001);
    CTraceFile first(m_time);
    first.Trace(1, "from the first");
    // Flag 0x20000000 makes the second header empty the file, so the line written by the first
    // object must be gone.
    configure(0x20000001);
    CTraceFile second(m_time);
    second.Trace(1, "from the second");
    const QByteArray text = read(QStringLiteral("Trace.txt"));
    EXPECT_FALSE(text.contains("from the first"));
    // One header holds the rule twice; a count of 4 would mean that the first header had survived.
    EXPECT_EQ(text.count(kRule), 2);
    EXPECT_TRUE(text.endsWith("from the second\n"));
}

// A missing folder directly above the file is made, as for c:\newfolder. With two levels missing,
// as in c:\missing\deeper, no file appears and the call to Trace must simply do no harm.
TEST_F(TraceFileTest, OneFolderLevelIsMadeForTheFile)
{
    const struct {
        const char* fileName;
        const char* path;
        bool written;
    } cases[] = {
        {"c:\\newfolder\\t.txt", "c:\\newfolder\\t.txt", true},
        {"bare.txt", "bare.txt", true},
        {"c:\\missing\\deeper\\t.txt", "c:\\missing\\deeper\\t.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        configure(0x00000001, QString::fromLatin1(c.fileName));
        CTraceFile trace(m_time);
        trace.Trace(1, "line");
        // The bare name goes through the same mapping as the full paths, and its file is expected
        // in the current folder.
        const QString local = platform::mapPath(QString::fromLatin1(c.path));
        EXPECT_EQ(QFile::exists(local), c.written);
        if (c.written) {
            EXPECT_TRUE(read(local).endsWith("10:20:30:123 1 line\n"));
        }
    }
    // Not even the upper of the two missing folders may be left behind.
    EXPECT_FALSE(QDir(platform::mapPath(QStringLiteral("c:\\missing"))).exists());
}

// A link in the trace file's place, to another file: whether the header
// empties the file or adds to it, nothing is written through the link.
TEST_F(TraceFileTest, ALinkInTheFilesPlaceIsNotWrittenThrough)
{
    const QString other = home() + QStringLiteral("/other.txt");
    const QString place = platform::mapPath(QStringLiteral("c:\\trace.txt"));
    // The first value leaves out the flag that empties the file and the second sets it, so both
    // ways of opening meet the link.
    for (const uint32_t flags : {0x00000001u, 0x20000001u}) {
        SCOPED_TRACE(flags);
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("another file\n");
        file.close();
        // The link of the round before has to go first, since QFile::link does not replace an
        // existing name.
        QFile::remove(place);
        ASSERT_TRUE(QFile::link(other, place));
        configure(flags, QStringLiteral("c:\\trace.txt"));
        CTraceFile trace(m_time);
        trace.Trace(1, "line");
        EXPECT_EQ(read(other), QByteArray("another file\n"));
        // The link itself must also stay as it was, neither removed nor replaced by an ordinary
        // file.
        EXPECT_EQ(QFileInfo(place).symLinkTarget(), other);
    }
}

} // namespace
