// The registry file under attack: files that cannot be read whole, the
// system's limits on names and depth, and the lock file.

#include "platform/registry/registry.h"

#include "platform/system/paths.h"
#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <functional>

using namespace registry;

namespace {

// Gives the tests short forms of the registry calls and direct access to the stored file's bytes,
// so they can damage the file from outside and compare it afterwards.
class RegistryFileTest : public testsupport::TestEnv {
protected:
    void TearDown() override
    {
        // The lock test sets waits of its own; this puts back ten seconds for the tests that run
        // after it in the same process.
        setLockWait(std::chrono::seconds(10));
        TestEnv::TearDown();
    }
    static int32_t create(HKEY root, const QString& path, HKEY* h)
    {
        uint32_t d = 0;
        return RegCreateKeyEx(root, path, {}, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, h, &d);
    }
    static int32_t set(HKEY h, const QString& name, uint32_t type, const QByteArray& data)
    {
        return RegSetValueEx(h, name, type, reinterpret_cast<const uint8_t*>(data.constData()),
                             static_cast<uint32_t>(data.size()));
    }
    static QByteArray fileBytes()
    {
        QFile f(storePath());
        // A file that cannot be opened reads as no bytes, without a failure of its own.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray& bytes)
    {
        // A failed ASSERT leaves just this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(platform::writeFileAtomically(storePath(), bytes));
    }
    static QByteArray chain(int levels, const QString& name)
    {
        // Three levels of "d" give d\d\d, without a root name in front.
        QStringList parts;
        for (int i = 0; i < levels; ++i)
            parts << name;
        return parts.join(u'\\').toUtf8();
    }
    // A file of this layer holding HKCU\T with a number and a text.
    QByteArray savedFile()
    {
        HKEY h = 0;
        EXPECT_EQ(create(HKEY_CURRENT_USER, QStringLiteral("T"), &h), ERROR_SUCCESS);
        // The bytes are 123456 in little-endian order. The explicit sizes here and below keep the
        // zero bytes; the text counts 11 characters and its closing 0.
        EXPECT_EQ(set(h, QStringLiteral("N"), REG_DWORD, QByteArray("\x40\xe2\x01\x00", 4)), ERROR_SUCCESS);
        EXPECT_EQ(set(h, QStringLiteral("S"), REG_SZ, QByteArray("hello world\0", 12)), ERROR_SUCCESS);
        RegCloseKey(h);
        return fileBytes();
    }
};

// Each damaged file is put in place of the store, then reading, creating, setting and changing
// access must all be refused, with the file left byte for byte as it was.
TEST_F(RegistryFileTest, AFileThatCannotBeReadWholeIsReportedAndNeverReplaced)
{
    const QByteArray good = savedFile();
    // Seven characters on from "hello" the cut falls after "hello w", inside a line. Were the text
    // not found, indexOf would give -1 and the sum 6, which the check below catches.
    const qsizetype inText = good.indexOf("hello") + 7;
    // Cutting here keeps the last line end, so the missing END line is the one sign that the file
    // is incomplete.
    const qsizetype atEnd = good.indexOf("END\n");
    ASSERT_GT(inText, 7);
    ASSERT_GT(atEnd, 0);
    const QByteArray deep =
        "CORVINA-REGISTRY 2\nK\tHKEY_CURRENT_USER\\" + chain(513, QStringLiteral("d")) + "\t\tfull\nEND\n";
    const QByteArray longName =
        "CORVINA-REGISTRY 2\nK\tHKEY_CURRENT_USER\\" + QByteArray(256, 'n') + "\t\tfull\nEND\n";
    // The length field still says 12 while the data now decodes to 7 bytes.
    QByteArray lengthShort = good;
    lengthShort.replace("hello world%00", "hello w");
    // Read in pieces: a break past the first megabyte refuses the file too.
    QByteArray longBroken = "CORVINA-REGISTRY 2\n";
    // A line takes 277 characters plus the digits of i, so 4200 lines come to more than 1,167,600
    // bytes, past the 1,048,576 of a megabyte. Names stay within the limit at 250 + 4 characters,
    // and the number keeps them distinct.
    for (int i = 0; i < 4200; ++i)
        longBroken += "K\tHKEY_CURRENT_USER\\" + QByteArray::number(i) + QByteArray(250, 'k') + "\t\tfull\n";
    // "none" is no access word, so this key line is the first broken one, after 4200 good ones.
    longBroken += "K\tHKEY_CURRENT_USER\\Z\t\tnone\nEND\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", QByteArray("\x8f\x03\xff\xfe junk\x01\n", 10)},
        {"unknown header", "CORVINA-REGISTRY 9\nK\tHKEY_CURRENT_USER\\A\t\tfull\nEND\n"},
        {"empty", QByteArray()},
        {"cut inside a value", good.left(inText)},
        {"cut at a line end", good.left(atEnd)},
        {"a value shorter than its length", lengthShort},
        {"a name that is not UTF-8", "CORVINA-REGISTRY 2\nK\tHKEY_CURRENT_USER\\Caf%E9\t\tfull\nEND\n"},
        {"a broken escape", "CORVINA-REGISTRY 1\nK\tHKEY_CURRENT_USER\\A\t\tfull\nV\tx\t4\t%G1%00%00%00\n"},
        {"an unknown line", "CORVINA-REGISTRY 1\nK\tHKEY_CURRENT_USER\\A\t\tfull\nX\n"},
        {"an unknown access word", "CORVINA-REGISTRY 1\nK\tHKEY_CURRENT_USER\\A\t\tall\n"},
        {"a key deeper than 512 levels", deep},
        {"a key name of 256 characters", longName},
        {"a broken line past the first megabyte", longBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        // Nothing may show, not even the keys that were read correctly before the broken line.
        EXPECT_TRUE(dump().isEmpty());
        EXPECT_TRUE(lastProblem().contains(storePath())) << lastProblem().toStdString();
        HKEY h = 0;
        EXPECT_EQ(create(HKEY_CURRENT_USER, QStringLiteral("T"), &h), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(set(HKEY_CURRENT_USER, QStringLiteral("New"), REG_DWORD, QByteArray(4, '\1')),
                  ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("T"), 0, KEY_READ, &h),
                  ERROR_REGISTRY_CORRUPT);
        EXPECT_FALSE(setKeyAccess(HKEY_CURRENT_USER, QStringLiteral("T"), Access::ReadOnly));
        // Compared after the refused writes, since it is they that could have replaced the damaged
        // file with a smaller one.
        EXPECT_EQ(fileBytes(), c.bytes);
    }

    // Mended, the file works again.
    writeFile(good);
    HKEY h = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("T"), 0, KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_TRUE(lastProblem().isEmpty());
    uint8_t buf[16] = {};
    // The size goes in as the room in buf and comes back as the number of bytes stored, 12 here.
    uint32_t type = 0, size = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("S"), &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), size), QByteArray("hello world\0", 12));
    RegCloseKey(h);
}

TEST_F(RegistryFileTest, FilesOfTheFirstLayoutStillLoadAndNamesKeepTheirCharacters)
{
    writeFile("CORVINA-REGISTRY 1\n"
              "K\tHKEY_LOCAL_MACHINE\\Software\\Orvanta\tOrvanta\tfull\n"
              "V\tPORT\t1\tCOM1%00\n"
              "K\tHKEY_LOCAL_MACHINE\\Software\\Orvanta\\Caf%C3%A9\t\tread-only\n"
              "K\tHKEY_LOCAL_MACHINE\\Software\\Orvanta\\Caf%C3%A8\t\tfull\n"
              "V\tN\t4\t@%E2%01%00\n");
    const auto check = [](const QList<KeyInfo>& keys) {
        // The file names three keys; the fourth, first in the list, is their parent Software,
        // which has no line of its own. The order is that of the file, so the name ending in E9
        // comes before the one ending in E8.
        ASSERT_EQ(keys.size(), 4);
        ASSERT_EQ(keys[1].values.size(), 1);
        EXPECT_EQ(keys[1].className, QStringLiteral("Orvanta"));
        EXPECT_EQ(keys[1].values[0].data, QByteArray("COM1\0", 5));
        EXPECT_EQ(keys[2].path, QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Caf\u00e9"));
        EXPECT_EQ(keys[2].access, Access::ReadOnly);
        EXPECT_EQ(keys[3].path, QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvanta\\Caf\u00e8"));
        ASSERT_EQ(keys[3].values.size(), 1);
        EXPECT_EQ(keys[3].values[0].data, QByteArray("\x40\xe2\x01\x00", 4));
    };
    check(dump());

    // A change writes the current layout, which reads back the same.
    EXPECT_EQ(set(HKEY_CURRENT_USER, QStringLiteral("x"), REG_NONE, {}), ERROR_SUCCESS);
    EXPECT_TRUE(fileBytes().startsWith("CORVINA-REGISTRY 2\n"));
    writeFile(fileBytes()); // read again as another writer's file
    QList<KeyInfo> keys = dump();
    // The value set above makes HKEY_CURRENT_USER itself appear in the list. It is taken off the
    // front next, so that check() finds the other four at their old places.
    ASSERT_EQ(keys.size(), 5);
    EXPECT_EQ(keys.takeFirst().path, QStringLiteral("HKEY_CURRENT_USER"));
    check(keys);
}

TEST_F(RegistryFileTest, KeyNamesAndDepthStayWithinTheSystemsLimits)
{
    const QString n255(255, u'k');
    HKEY h = 0;
    // 255 characters is the longest name allowed; the first refused case below is one longer.
    EXPECT_EQ(create(HKEY_CURRENT_USER, n255, &h), ERROR_SUCCESS);
    RegCloseKey(h);
    struct Case {
        const char* name;
        QString path;
    } refused[] = {
        {"a name of 256 characters", QString(256, u'k')},
        {"513 levels", QString::fromUtf8(chain(513, QStringLiteral("d")))},
        {"8000 levels", QString::fromUtf8(chain(8000, QStringLiteral("d")))},
        {"a lone surrogate", QStringLiteral("a") + QChar(0xD800)},
    };
    // These are refused as bad arguments, not as a corrupt file: the limits hold for what callers
    // ask for as well as for what is read.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(create(HKEY_CURRENT_USER, c.path, &h), ERROR_INVALID_PARAMETER);
    }
    // The depth counts from the root, whatever key the path starts from.
    HKEY mid = 0;
    ASSERT_EQ(create(HKEY_CURRENT_USER, QString::fromUtf8(chain(500, QStringLiteral("d"))), &mid),
              ERROR_SUCCESS);
    // 500 + 13 is 513 levels and refused, 500 + 12 is 512 and just fits.
    EXPECT_EQ(create(mid, QString::fromUtf8(chain(13, QStringLiteral("e"))), &h), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(create(mid, QString::fromUtf8(chain(12, QStringLiteral("e"))), &h), ERROR_SUCCESS);
    RegCloseKey(h);
    // Value names must be storable too; this one ends in a low surrogate with no high one before
    // it.
    EXPECT_EQ(set(mid, QStringLiteral("b") + QChar(0xDC00), REG_NONE, {}), ERROR_INVALID_PARAMETER);
    RegCloseKey(mid);
    // One key of 255 characters and one chain of 500 + 12 levels. A higher count would mean that a
    // refused path had left some of its upper keys behind.
    EXPECT_EQ(dump().size(), 1 + 512);
}

// (Its cost against the file's size is checked by the timing test.)
TEST_F(RegistryFileTest, TheDeepestLongestChainSavesLoadsAndLists)
{
    // 512 levels of 255-character names.
    HKEY h = 0;
    // Each key's line repeats the path of its parents, at 256 characters a level: 256 * (1 + 2 +
    // ... + 512) is about 33.6 million bytes in the file.
    ASSERT_EQ(create(HKEY_CURRENT_USER, QString::fromUtf8(chain(512, QString(255, u'x'))), &h),
              ERROR_SUCCESS);
    ASSERT_EQ(set(h, QStringLiteral("v"), REG_DWORD, QByteArray(4, '\7')), ERROR_SUCCESS);
    RegCloseKey(h);
    writeFile(fileBytes()); // read again as another writer's file
    const QList<KeyInfo> keys = dump();
    ASSERT_EQ(keys.size(), 512);
    // Parents are listed first, so the last key is the deepest one, which got the value.
    EXPECT_EQ(keys.last().values.size(), 1);
}

// A writer that meets a lock waits for it no longer than its lock wait, and
// one that meets no live holder does not wait at all: set to wait long, it
// is done long before.
TEST_F(RegistryFileTest, TheLockIsWaitedForABoundedTimeAndAStaleOneIsTakenOver)
{
    const QString lockPath = storePath() + QStringLiteral(".lock");
    // Stands in for the live holder. It belongs to this same process, yet the write must still
    // find the lock taken.
    QLockFile held(lockPath);
    constexpr qint64 kLong = testsupport::kLongWaitMs;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int32_t code;
        qint64 lockWaitMs; // set for the write
        // The least time the write must take: 0 where it should succeed or fail at once, the full
        // wait where a holder never lets go.
        qint64 atLeastMs;
    } cases[] = {
        {"a folder in the lock's place", [&] { QDir().mkpath(lockPath); }, ERROR_LOCK_VIOLATION, kLong, 0},
        {"a lock file holding junk",
         [&] {
             // The file exists but nobody holds a lock on it, so its content must not delay the
             // write.
             QFile f(lockPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("\x01\x02 no lock's content");
         },
         ERROR_SUCCESS, kLong, 0},
        {"a lock of a process that is gone",
         [&] {
             QFile f(lockPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Laid out like a holder's own lines of process id, program and host. With no lock
             // held on the file, the write must succeed whatever they say.
             f.write("2147483646\nregtool\n" + QSysInfo::machineHostName().toUtf8() + "\n");
         },
         ERROR_SUCCESS, kLong, 0},
        {"a lock held by a live process", [&] { ASSERT_TRUE(held.tryLock(0)); }, ERROR_LOCK_VIOLATION, 300, 300},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        setLockWait(std::chrono::milliseconds(c.lockWaitMs));
        QElapsedTimer clock;
        clock.start();
        // Each write uses a new value name, V0 to V3, so no case repeats an earlier one's write.
        EXPECT_EQ(set(HKEY_CURRENT_USER, QStringLiteral("V%1").arg(n++), REG_NONE, {}), c.code);
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        // Done well within the long wait: it waited for no lock, or only
        // for its own short one.
        EXPECT_LT(clock.elapsed(), kLong / 2);
        if (c.code != ERROR_SUCCESS) {
            // The message must name the lock file, so that a user can find what is in the way.
            EXPECT_TRUE(lastProblem().contains(lockPath)) << lastProblem().toStdString();
        }
        // Clears whatever the case left for the next one: unlock() does nothing when the lock was
        // not taken, the recursive removal deals with the folder and the last call with a plain
        // file.
        held.unlock();
        QDir(lockPath).removeRecursively();
        QFile::remove(lockPath);
    }
}

} // namespace
