// The phone image's files as a careless or hostile user may leave them:
// links inside the image, a lock that can't be taken, an info.log that can't
// be trusted, the leftovers of a writer that was killed, and values that
// must read back as they were given.

#include "platform/errors/vberror.h"
#include "platform/rlx/imagefs_p.h"
#include "platform/rlx/tests/serverfixture.h"
#include "platform/rlx/writebatch_p.h"
#include "platform/system/deferred_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace com;

class ImageFilesTest : public rlxtest::RlxServerTest {
protected:
    QString outside() const { return home() + QStringLiteral("/outside"); }

    void SetUp() override
    {
        RlxServerTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(outside() + QStringLiteral("/folder")));
        put(outside() + QStringLiteral("/secret"), "secret");
    }

    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void putInImage(const QString& relative, const QByteArray& bytes) { put(m_dir + u'/' + relative, bytes); }
    void linkInImage(const QString& relative, const QString& target)
    {
        QFile::remove(m_dir + u'/' + relative);
        QDir(m_dir + u'/' + relative).removeRecursively();
        ASSERT_TRUE(QFile::link(target, m_dir + u'/' + relative));
    }
    QStringList outsideEntries() const
    {
        return QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) +
               QDir(outside() + QStringLiteral("/folder"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList bookEntries() const
    {
        return QDir(m_dir + QStringLiteral("/telecom/pb"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

TEST_F(ImageFilesTest, LinksInsideTheImageAreNeverFollowed)
{
    const QString secret = outside() + QStringLiteral("/secret");
    const QString folder = outside() + QStringLiteral("/folder");
    const struct {
        const char* name;
        const char* link; // in the image
        QString target;
        std::function<HRESULT()> call;
    } cases[] = {
        {"a card added with info.log a link", "telecom/pb/info.log", secret,
         [this] { return m_image->addCard(QStringLiteral("card")); }},
        {"a new card written with info.log a link", "telecom/pb/info.log", secret,
         [this] { return write(*store(), "\\telecom\\pb\\5.vcf", "card"); }},
        {"info.log opened", "telecom/pb/info.log", secret,
         [this] {
             ComPtr<IStream> opened;
             return store()->OpenFile("\\telecom\\pb\\info.log", &opened);
         }},
        {"a calendar entry added", "telecom/cal/3.vcs", secret,
         [this] { return m_image->addCalendarEntry(3, QStringLiteral("entry")); }},
        {"a calendar entry written", "telecom/cal/3.vcs", secret,
         [this] { return phone()->WriteCalendarEntry(3, QStringLiteral("entry")); }},
        {"a calendar entry read", "telecom/cal/3.vcs", secret,
         [this] {
             BSTR text;
             return phone()->ReadCalendarEntry(3, &text);
         }},
        {"a calendar entry deleted", "telecom/cal/3.vcs", secret,
         [this] { return phone()->DeleteCalendarEntry(3); }},
        {"a card that is a link opened", "telecom/pb/7.vcf", secret,
         [this] {
             ComPtr<IStream> opened;
             return store()->OpenFile("\\telecom\\pb\\7.vcf", &opened);
         }},
        {"a card that is a link deleted", "telecom/pb/7.vcf", secret,
         [this] { return store()->DeleteFile("\\telecom\\pb\\7.VCF"); }},
        {"a card that is a link replaced", "telecom/pb/7.vcf", secret,
         [this] { return write(*store(), "\\telecom\\pb\\7.vcf", "card"); }},
        {"a folder that is a link listed", "telecom/notes", folder,
         [this] {
             HRESULT r = S_OK;
             list(*store(), "\\telecom\\notes\\*", &r);
             return r;
         }},
        {"a file written into a folder that is a link", "telecom/notes", folder,
         [this] { return write(*store(), "\\telecom\\notes\\x.txt", "x"); }},
        {"a file deleted from a folder that is a link", "telecom/notes", outside(),
         [this] { return store()->DeleteFile("\\telecom\\notes\\secret"); }},
        {"the phone book folder a link", "telecom/pb", folder,
         [this] { return m_image->addCard(QStringLiteral("card")); }},
        {"the calendar folder a link", "telecom/cal", folder,
         [this] { return m_image->addCalendarEntry(3, QStringLiteral("entry")); }},
        {"the telecom folder a link", "telecom", folder,
         [this] { return write(*store(), "\\telecom\\pb\\new.vcf", "card"); }},
        {"a file opened behind a telecom folder that is a link", "telecom", outside(),
         [this] {
             ComPtr<IStream> opened;
             return store()->OpenFile("\\telecom\\secret", &opened);
         }},
        {"a folder behind a telecom folder that is a link listed", "telecom", outside(),
         [this] {
             HRESULT r = S_OK;
             list(*store(), "\\telecom\\folder\\*", &r);
             return r;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(rlx::PhoneDescription{});
        linkInImage(QLatin1String(c.link), c.target);
        EXPECT_EQ(c.call(), E_ACCESSDENIED);
        EXPECT_EQ(outsideEntries(), QStringList({"folder", "secret"}));
        QFile kept(secret);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "secret");
    }

    // Listings name a link as the phone holds it, and never follow it:
    // opening it is refused.
    useImage(rlx::PhoneDescription{});
    linkInImage(QStringLiteral("telecom/pb/7.vcf"), secret);
    ASSERT_EQ(m_image->addCard(QStringLiteral("card")), S_OK);
    EXPECT_EQ(list(*store(), "\\telecom\\pb\\*"), QStringList({"1.vcf", "7.vcf", "info.log"}));
    ComPtr<IStream> opened;
    EXPECT_EQ(store()->OpenFile("\\telecom\\pb\\7.vcf", &opened), E_ACCESSDENIED);
    QString dump;
    EXPECT_EQ(m_image->dump(&dump), S_OK);
    EXPECT_FALSE(dump.contains(QLatin1String("secret")));
    EXPECT_FALSE(dump.contains(QLatin1String("7.vcf")));
    linkInImage(QStringLiteral("telecom/pb/info.log"), secret);
    EXPECT_EQ(m_image->dump(&dump), E_ACCESSDENIED);
}

TEST_F(ImageFilesTest, AnImageThatCannotBeLockedIsRefused)
{
    const QString lock = m_dir + QStringLiteral("/.lock");
    const std::function<void()> breakLock[] = {
        [&] {
            QFile::remove(lock);
            ASSERT_TRUE(QDir().mkdir(lock));
        },
        [&] {
            QDir(lock).removeRecursively();
            ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/lockfile"), lock));
        },
    };
    for (const auto& broken : breakLock) {
        broken();
        EXPECT_EQ(m_image->addCard(QStringLiteral("card")), rlx::code::PHONEFAILURE);
        EXPECT_EQ(m_image->addCalendarEntry(1, QStringLiteral("entry")), rlx::code::PHONEFAILURE);
        EXPECT_EQ(write(*store(), "\\telecom\\pb\\new.vcf", "card"), rlx::code::PHONEFAILURE);
        BSTR text;
        EXPECT_EQ(make<rlx::IATC>(rlx::CLSID_ATCPhone)->GetPhoneName(&text), rlx::code::PHONEFAILURE);
        QString dump;
        EXPECT_EQ(m_image->dump(&dump), rlx::code::PHONEFAILURE);
        EXPECT_FALSE(m_image->setFaultPlan({"gone"}));
        EXPECT_EQ(bookEntries(), QStringList({"info.log"}));
        EXPECT_EQ(outsideEntries(), QStringList({"folder", "secret"}));
    }
}

TEST_F(ImageFilesTest, CountsInfoLogCannotBeTrustedWithAreTakenFromTheFolder)
{
    const struct {
        const char* name;
        QByteArray info;
        int capacity;
        HRESULT result;
        int total; // after the add
    } cases[] = {
        {"trusted", bookInfo(3, 3, 10), 10, S_OK, 4},
        {"lowest total", bookInfo(0, 3, 10).replace("TOTAL-RECORDS:0", "TOTAL-RECORDS:-2147483648"), 10, S_OK,
         4},
        {"negative total at capacity", bookInfo(0, 3, 3).replace("TOTAL-RECORDS:0", "TOTAL-RECORDS:-5"), 3,
         rlx::code::MEMORYFULL, 3},
        {"text total", bookInfo(0, 3, 10).replace("TOTAL-RECORDS:0", "TOTAL-RECORDS:many"), 10, S_OK, 4},
        {"2^40 total", bookInfo(0, 3, 10).replace("TOTAL-RECORDS:0", "TOTAL-RECORDS:1099511627776"), 10, S_OK,
         4},
        {"total twice", bookInfo(3, 3, 10) + "TOTAL-RECORDS:0\r\n", 10, S_OK, 4},
        {"text maximum", bookInfo(3, 3, 10).replace("MAXIMUM-RECORDS:10", "MAXIMUM-RECORDS:lots"), 10, S_OK,
         4},
        {"2^40 maximum", bookInfo(3, 3, 10).replace("MAXIMUM-RECORDS:10", "MAXIMUM-RECORDS:1099511627776"),
         10, S_OK, 4},
        {"empty", "", 10, S_OK, 4},
        {"junk", "\x01\x02junk", 10, S_OK, 4},
        {"LF only", bookInfo(3, 3, 10).replace("\r\n", "\n"), 10, S_OK, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rlx::PhoneDescription d;
        d.phonebookCapacity = c.capacity;
        useImage(d);
        for (const char* card : {"1.vcf", "2.vcf", "3.vcf"})
            putInImage(QStringLiteral("telecom/pb/") + card, "card");
        putInImage(QStringLiteral("telecom/pb/info.log"), c.info);
        QString name;
        const HRESULT added = m_image->addCard(QStringLiteral("new"), &name);
        EXPECT_EQ(added, c.result);
        if (added == S_OK) {
            EXPECT_EQ(name, "4.vcf");
            EXPECT_EQ(info(), bookInfo(c.total, 4, c.capacity));
        }
        // A delete counts down from a trusted number.
        EXPECT_EQ(store()->DeleteFile("\\telecom\\pb\\1.vcf"), S_OK);
        EXPECT_TRUE(info().contains(QStringLiteral("TOTAL-RECORDS:%1\r\n").arg(c.total - 1).toLatin1()))
            << info().constData();
    }
}

TEST_F(ImageFilesTest, AWriterCutOffLeavesNothingTheNextSessionDoesNotMend)
{
    // What an add killed between placing its card and its info.log leaves:
    // the card, the old info.log and the staged new one.
    putInImage(QStringLiteral("telecom/pb/1.vcf"), "one");
    putInImage(QStringLiteral("telecom/pb/2.vcf"), "two");
    putInImage(QStringLiteral("telecom/pb/info.log"), bookInfo(1, 1));
    ASSERT_TRUE(QDir().mkpath(m_dir + QStringLiteral("/.tmp")));
    putInImage(QStringLiteral(".tmp/w1f2e3d4"), bookInfo(2, 2));

    EXPECT_EQ(list(*store(), "\\telecom\\pb\\*"), QStringList({"1.vcf", "2.vcf", "info.log"}));
    EXPECT_EQ(info(), bookInfo(2, 2));
    EXPECT_TRUE(QDir(m_dir + QStringLiteral("/.tmp"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QString name;
    EXPECT_EQ(m_image->addCard(QStringLiteral("three"), &name), S_OK);
    EXPECT_EQ(name, "3.vcf");
    EXPECT_EQ(info(), bookInfo(3, 3));
}

TEST_F(ImageFilesTest, EntriesAPowerCutLeftEmptyAreTakenAwayByTheNextSession)
{
    // What the disk may hold after a power cut that came before a writer's
    // writes reached it: the writer's marker without its holder, with the
    // identities of the files its new entries were made of, and such
    // entries whose names reached the disk without their bytes. An empty
    // entry the marker does not name (another program's), or names with
    // another generation (its inode used again since), is kept.
    enum class Named { Itself, Not, InAnotherGeneration };
    const struct {
        const char* name;
        Named named;
        QStringList cards;
        QByteArray info;
        bool emptyEntryKept;
    } cases[] = {
        {"made by the marker's writer", Named::Itself, {"1.vcf", "2.vcf"}, bookInfo(2, 2), false},
        {"made by another program", Named::Not, {"1.vcf", "2.vcf", "3.vcf"}, bookInfo(3, 3), true},
        {"its inode used again", Named::InAnotherGeneration, {"1.vcf", "2.vcf", "3.vcf"}, bookInfo(3, 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(rlx::PhoneDescription{});
        putInImage(QStringLiteral("telecom/pb/1.vcf"), "one");
        putInImage(QStringLiteral("telecom/pb/2.vcf"), "two");
        putInImage(QStringLiteral("telecom/pb/3.vcf"), "");
        putInImage(QStringLiteral("telecom/cal/3.vcs"), "");
        putInImage(QStringLiteral("telecom/pb/info.log"), bookInfo(3, 3));
        // The marker names one file of no entry, then the two empty entries.
        QByteArray marker = "1 1\n";
        for (const char* entry : {"telecom/pb/3.vcf", "telecom/cal/3.vcs"}) {
            const QByteArray path = QFile::encodeName(m_dir + u'/' + QLatin1String(entry));
            const platform::Fd file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
            struct stat st {};
            ASSERT_EQ(::fstat(file.get(), &st), 0);
            const auto generation = rlx::detail::generationOf(file.get());
            if (!generation)
                GTEST_SKIP() << "the file system tells no file's generation";
            if (c.named != Named::Not)
                marker += QByteArray::number(static_cast<quint64>(st.st_ino)) + ' '
                          + QByteArray::number(*generation + (c.named == Named::Itself ? 0U : 1U)) + '\n';
        }
        ASSERT_TRUE(QDir().mkpath(m_dir + QStringLiteral("/.tmp")));
        putInImage(QStringLiteral(".tmp/b1f2e3d4"), marker);

        EXPECT_EQ(list(*store(), "\\telecom\\pb\\*.vcf"), c.cards);
        EXPECT_EQ(info(), c.info);
        EXPECT_EQ(QFileInfo::exists(m_dir + QStringLiteral("/telecom/cal/3.vcs")), c.emptyEntryKept);
        EXPECT_FALSE(QFileInfo::exists(m_dir + QStringLiteral("/.tmp/b1f2e3d4")));
        QString name;
        EXPECT_EQ(m_image->addCard(QStringLiteral("next"), &name), S_OK);
        EXPECT_EQ(name, QStringLiteral("%1.vcf").arg(c.cards.size() + 1));
    }
}

TEST_F(ImageFilesTest, WritesTakeTheEmptiedStagingFolderAway)
{
    const QString staging = m_dir + QStringLiteral("/.tmp");
    EXPECT_EQ(write(*store(), "\\telecom\\pb\\new.vcf", "card"), S_OK);
    EXPECT_EQ(m_image->addCalendarEntry(3, QStringLiteral("entry")), S_OK);
    // The folder stays while the writes wait to be made durable together.
    EXPECT_TRUE(platform::flushDeferredWrites());
    EXPECT_FALSE(QFileInfo::exists(staging));
    // Leftovers of a writer cut off afterwards are still found and mended.
    ASSERT_TRUE(QDir().mkpath(staging));
    EXPECT_EQ(info(), bookInfo(1, 1));
    putInImage(QStringLiteral(".tmp/w1f2e3d4"), bookInfo(7, 7));
    putInImage(QStringLiteral("telecom/pb/info.log"), bookInfo(5, 5));
    EXPECT_EQ(list(*store(), "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
    EXPECT_EQ(info(), bookInfo(1, 1));
    EXPECT_TRUE(platform::flushDeferredWrites());
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// A leftover another program puts into the staging folder after this
// thread's last call found it empty is mended by the next call: put into
// the folder that call saw (its change mark as it was), or into one made
// anew after the last was taken away.
TEST_F(ImageFilesTest, ALeftoverPutAfterTheLastCallIsMendedByTheNext)
{
    const struct {
        const char* name;
        bool takenAway;
    } cases[] = {
        {"into the folder the last call saw", false},
        {"into a folder made anew", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(rlx::PhoneDescription{});
        const QString staging = m_dir + QStringLiteral("/.tmp");
        EXPECT_EQ(write(*store(), "\\telecom\\pb\\new.vcf", "card"), S_OK);
        if (c.takenAway) {
            EXPECT_TRUE(platform::flushDeferredWrites());
            EXPECT_FALSE(QFileInfo::exists(staging));
        }
        EXPECT_EQ(list(*store(), "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
        ASSERT_TRUE(QDir().mkpath(staging));
        putInImage(QStringLiteral(".tmp/w1f2e3d4"), bookInfo(7, 7));
        putInImage(QStringLiteral("telecom/pb/info.log"), bookInfo(5, 5));
        EXPECT_EQ(list(*store(), "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
        EXPECT_EQ(info(), bookInfo(1, 1));
        EXPECT_FALSE(QFileInfo::exists(staging + QStringLiteral("/w1f2e3d4")));
    }
}

TEST_F(ImageFilesTest, AFailedAddLeavesNothingBehind)
{
    ASSERT_TRUE(QFile::remove(m_dir + QStringLiteral("/telecom/pb/info.log")));
    ASSERT_TRUE(QDir().mkdir(m_dir + QStringLiteral("/telecom/pb/info.log")));
    EXPECT_EQ(m_image->addCard(QStringLiteral("card")), rlx::code::PHONEFAILURE);
    EXPECT_EQ(write(*store(), "\\telecom\\pb\\new.vcf", "card"), rlx::code::PHONEFAILURE);
    EXPECT_EQ(write(*store(), "\\telecom\\pb\\4.vcf", "card"), rlx::code::PHONEFAILURE);
    EXPECT_EQ(bookEntries(), QStringList({"info.log"}));
    EXPECT_TRUE(QDir(m_dir + QStringLiteral("/.tmp"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ImageFilesTest, ValuesReadBackAsTheyWereGiven)
{
    rlx::PhoneDescription d;
    d.manufacturer = QStringLiteral("Acme:Mobile");
    d.model = QStringLiteral("K9 = 2");
    useImage(d);
    ASSERT_EQ(m_image->addCard(QStringLiteral("card")), S_OK);
    EXPECT_TRUE(info().startsWith("MANU:Acme:Mobile\r\nMOD:K9 = 2\r\n")) << info().constData();
    BSTR text;
    EXPECT_EQ(phone()->GetManufacturer(&text), S_OK);
    EXPECT_EQ(text, "Acme:Mobile");
    EXPECT_EQ(m_image->description().model, "K9 = 2");

    // Texts that would not come back are refused when the image is made.
    for (const QString& model : {QStringLiteral("K9\ncalendar-first=-5"), QStringLiteral("K9\r"),
                                 QStringLiteral("K\u00009"), QStringLiteral("K\u4E009")}) {
        rlx::PhoneDescription bad;
        bad.model = model;
        const QString dir = home() + QStringLiteral("/refused");
        EXPECT_THROW(rlx::PhoneImage::create(dir, bad), vb::Error);
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/phone.ini")));
    }
}

TEST_F(ImageFilesTest, PhoneIniIsCheckedAsCreateChecksIt)
{
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"calendar from below zero", "calendar-first=-5"},
        {"calendar range reversed", "calendar-last=0"},
        {"not a number", "calendar-last=many"},
        {"negative capacity", "phonebook-capacity=-1"},
        {"more cards than the phone counts", "phonebook-capacity=40000"},
        {"more calendar places than the phone counts", "calendar-last=32768"},
        {"tones reversed", "tone-first=43"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(rlx::PhoneDescription{});
        const QByteArray ini = file(QStringLiteral("phone.ini"));
        const QByteArray key = QByteArray(c.line).left(QByteArray(c.line).indexOf('=') + 1);
        QByteArray changed;
        for (const QByteArray& line : ini.split('\n'))
            if (!line.isEmpty())
                changed += (line.startsWith(key) ? QByteArray(c.line) : line) + '\n';
        putInImage(QStringLiteral("phone.ini"), changed);
        EXPECT_EQ(m_image->addCalendarEntry(-5, QStringLiteral("entry")), rlx::code::PHONEFAILURE);
        EXPECT_EQ(m_image->addCard(QStringLiteral("card")), rlx::code::PHONEFAILURE);
        EXPECT_EQ(make<rlx::IATC>(rlx::CLSID_ATCPhone)->SetPort(QStringLiteral("COM1")),
                  rlx::code::PHONEFAILURE);
        EXPECT_THROW(m_image->description(), vb::Error);
        EXPECT_FALSE(QFile::exists(m_dir + QStringLiteral("/telecom/cal/-5.vcs")));
    }
}

// A listing is in the order naturalLess gives, however the numbers the
// names begin with stand: leading zeros, one number in several names,
// numbers too long to be taken as one, and names without a number.
TEST_F(ImageFilesTest, AListingIsInTheOrderOfNaturalLess)
{
    const QString folder = outside() + QStringLiteral("/listed");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList names = {"10.vcf", "9.vcf",  "010.vcf", "1.vcf",  "01.vcf",   "0.vcf",
                         "00.vcf", "2b.vcf", "2a.vcf",  "2.vcf",  "3.VCF",    "A.vcf",
                         "b.vcf",  "note.txt", "999999999999999999.vcf", "1000000000000000000.vcf",
                         "12345678901234567890.vcf", "12345678901234567889.vcf"};
    for (const QString& name : names)
        put(folder + u'/' + name, "x");
    const platform::Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir.valid());
    std::sort(names.begin(), names.end(), rlx::detail::naturalLess);
    EXPECT_EQ(rlx::detail::filesAt(dir.get(), true, false), names);
}

// A read in a child process of user `uid`, the files of the image left as
// they are: the child's exit status is 0 when the card reads as "one" and
// its access time stayed, 1 when it reads but the time moved, 2 when it
// cannot be read.
int readAsUser(const QString& book, uid_t uid)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray folder = QFile::encodeName(book);
        struct stat before {};
        struct stat after {};
        QByteArray bytes;
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::setuid(uid) != 0 || ::fstatat(dir, "1.vcf", &before, 0) != 0)
            ::_exit(3);
        if (rlx::detail::readAt(dir, u"1.vcf", &bytes) != rlx::detail::FsStatus::Ok || bytes != "one")
            ::_exit(2);
        ::fstatat(dir, "1.vcf", &after, 0);
        ::_exit(before.st_atim.tv_sec == after.st_atim.tv_sec && before.st_atim.tv_nsec == after.st_atim.tv_nsec ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A card is read without moving its access time when it is the reader's
// own, and is read all the same when it is someone else's (the file system
// then refuses to keep the time).
TEST_F(ImageFilesTest, ACardReadsWhoseverItIsAndItsAccessTimeStaysWhenItIsTheReaders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a superuser can read as another user here";
    const QString book = m_dir + QStringLiteral("/telecom/pb");
    putInImage(QStringLiteral("telecom/pb/1.vcf"), "one");
    // An access time long before the file's change, which a read would move.
    const QByteArray card = QFile::encodeName(book + QStringLiteral("/1.vcf"));
    const struct timespec times[2] = {{1'000'000, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, card.constData(), times, 0), 0);
    ASSERT_EQ(::chmod(card.constData(), 0644), 0);
    // The file is root's: root's read keeps the time, another user's reads.
    EXPECT_EQ(readAsUser(book, 0), 0);
    // (1: the time moved, as it does for any reader that may not keep it.)
    const int other = readAsUser(book, 65534);
    EXPECT_TRUE(other == 0 || other == 1) << other;
}

} // namespace
