// The phone image's lock as a walk holds it between calls: other programs
// and forked processes get their turn, and what a walk learnt of the image
// is looked at again each time it takes the lock.

#include "platform/msgbox/msgbox.h"
#include "platform/rlx/tests/serverfixture.h"
#include "platform/rlx/walklock_p.h"
#include "platform/testsupport/waiting.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <functional>
#include <thread>

namespace {

using namespace com;

using rlxtest::RlxServerTest;
using rlxtest::waitsForFileLock;

// Another program's try for the lock of the image in `dir`: a lock file
// of its own, let go at once.
bool otherProgramGetsLock(const QString& dir)
{
    const QByteArray lockFile = QFile::encodeName(dir + QStringLiteral("/.lock"));
    const int fd = ::open(lockFile.constData(), O_RDWR | O_CLOEXEC);
    const bool got = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return got;
}

TEST_F(RlxServerTest, OthersGetTheImageAsACallEndsAndWhileAWalkGoesOn)
{
    const auto otherGetsIt = [&] { return otherProgramGetsLock(m_dir); };
    auto s = store();
    // Outside a walk each call lets the lock go as it ends.
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "one"), S_OK);
    EXPECT_TRUE(otherGetsIt());
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
    EXPECT_TRUE(otherGetsIt());
    {
        rlx::ImageWalk walk;
        // The walk keeps the lock between its calls...
        bool keptOut = false;
        for (int i = 0; i < 1000 && !keptOut; ++i) {
            list(*s, "\\telecom\\pb\\1.vcf");
            keptOut = !otherGetsIt();
        }
        EXPECT_TRUE(keptOut);
        // ...and lets the other in while its calls follow each other.
        std::atomic<bool> got{false};
        std::atomic<bool> done{false};
        std::thread other([&] {
            while (!done && !got)
                got = otherGetsIt();
        });
        for (int i = 0; i < 200000 && !got; ++i)
            list(*s, "\\telecom\\pb\\1.vcf");
        done = true;
        other.join();
        EXPECT_TRUE(got);
        EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
        // A box waits for a person with the lock let go, and the walk goes
        // on after it.
        bool held = false;
        for (int i = 0; i < 1000 && !held; ++i) {
            list(*s, "\\telecom\\pb\\1.vcf");
            held = !otherGetsIt();
        }
        ASSERT_TRUE(held);
        struct Answerer : msgbox::Presenter {
            std::function<bool()> otherGetsIt;
            bool gotIt = false;
            int present(const msgbox::Request& r) override
            {
                gotIt = otherGetsIt();
                return r.defaultAnswer();
            }
        } answerer;
        answerer.otherGetsIt = otherGetsIt;
        msgbox::setPresenter(&answerer);
        msgbox::MsgBox(QStringLiteral("The phone is full."));
        msgbox::setPresenter(nullptr);
        EXPECT_TRUE(answerer.gotIt);
        EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
    }
    // Its end lets the lock go.
    EXPECT_TRUE(otherGetsIt());
}

// A walk's clock that moves only as the test says.
class WalkClock {
public:
    WalkClock() { rlx::detail::setWalkClock([] { return nowNs.load(); }); }
    ~WalkClock() { rlx::detail::setWalkClock(nullptr); }
    WalkClock(const WalkClock&) = delete;
    WalkClock& operator=(const WalkClock&) = delete;
    void advanceMs(int ms) { advanceUs(ms * 1000); }
    void advanceUs(int us) { nowNs += int64_t(us) * 1'000; }

private:
    static inline std::atomic<int64_t> nowNs{1'000'000'000};
};

TEST_F(RlxServerTest, AWalkKeepsTheLockAtMost18MsAndNotAcrossAPauseOfItsCalls)
{
    const auto otherGetsIt = [&] { return otherProgramGetsLock(m_dir); };
    WalkClock clock;
    auto s = store();
    rlx::ImageWalk walk;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Calls 1 ms apart keep it for 18 ms after it was taken...
        list(*s, "\\telecom\\pb\\1.vcf");
        for (int ms = 1; ms < 18; ++ms) {
            clock.advanceMs(1);
            list(*s, "\\telecom\\pb\\1.vcf");
            ASSERT_FALSE(otherGetsIt()) << ms << " ms";
        }
        // ...and the call that ends at 18 ms lets it go.
        clock.advanceMs(1);
        list(*s, "\\telecom\\pb\\1.vcf");
        EXPECT_TRUE(otherGetsIt());
    }
    // A call more than 2 ms after the one before lets it go as it ends.
    list(*s, "\\telecom\\pb\\1.vcf");
    ASSERT_FALSE(otherGetsIt());
    clock.advanceMs(3);
    list(*s, "\\telecom\\pb\\1.vcf");
    EXPECT_TRUE(otherGetsIt());
}

TEST_F(RlxServerTest, AWalkThatLetsTheLockGoStandsAsideUntilAWaitingProgramHasIt)
{
    WalkClock clock;
    auto s = store();
    const QByteArray lockFile = QFile::encodeName(m_dir + QStringLiteral("/.lock"));
    // The walk's clock moves only by the calls' steps below, so that
    // nothing but the waiting program makes the walk let the lock go; the
    // walk asks whether one waits once a millisecond of its clock.
    const struct {
        const char* name;
        int stepUs; // the walk's clock before each call
        int calls;  // the calls until a millisecond has passed
    } cases[] = {
        {"calls 1 ms apart", 1000, 1},
        {"calls 0.25 ms apart", 250, 4},
    };
    for (int round = 0; round < 6; ++round) {
        const auto& c = cases[round % 2];
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(round);
        std::atomic<int> step{0};
        int waiterGotIt = 0;
        int walkGotIt = 0;
        std::thread waiter;
        {
            rlx::ImageWalk walk;
            list(*s, "\\telecom\\pb\\1.vcf");
            ASSERT_FALSE(otherProgramGetsLock(m_dir));
            // Another program asks for the image while the walk holds it.
            waiter = std::thread([&] {
                const int fd = ::open(lockFile.constData(), O_RDWR | O_CLOEXEC);
                if (fd >= 0 && rlxtest::waitForImageLock(fd)) {
                    waiterGotIt = ++step;
                    ::flock(fd, LOCK_UN);
                }
                if (fd >= 0)
                    ::close(fd);
            });
            ASSERT_TRUE(testsupport::waitUntil([] { return waitsForFileLock(::getpid()); }));
            // The call that ends a millisecond after the lock was taken ends
            // the hold, and at once the next one: the other program has had
            // the image between them.
            for (int i = 0; i < c.calls; ++i) {
                clock.advanceUs(c.stepUs);
                list(*s, "\\telecom\\pb\\1.vcf");
            }
            list(*s, "\\telecom\\pb\\1.vcf");
            walkGotIt = ++step;
        }
        waiter.join();
        EXPECT_EQ(waiterGotIt, 1);
        EXPECT_EQ(walkGotIt, 2);
    }
}

// A walk's reads take the lock file on trust while it holds the lock; its
// first change after the file was replaced (as a message tells a user to do
// with a bad one) starts its call again under the new file's lock: the call
// is made once, counted once by the fault plan, and waits for a program that
// holds the new file.
TEST_F(RlxServerTest, AWalkThatFindsItsLockFileReplacedMakesItsChangeOnceUnderTheNewOne)
{
    WalkClock clock;
    auto s = store();
    rlx::ImageWalk walk;
    ASSERT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "one"), S_OK);
    ASSERT_TRUE(m_image->setFaultPlan({"WriteFile after=1 hr=E_FAIL"}));
    const QByteArray lockFile = QFile::encodeName(m_dir + QStringLiteral("/.lock"));
    ASSERT_EQ(::unlink(lockFile.constData()), 0);
    const int other = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // A read goes on under the lock the walk holds.
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf"}));
    // A write waits for the program holding the new file, which lets go
    // once it sees the wait...
    std::atomic<bool> waited{false};
    std::thread program([&] {
        waited = testsupport::waitUntil([&] { return rlxtest::waitsForImageLock(m_dir); });
        ::flock(other, LOCK_UN);
    });
    const HRESULT written = write(*s, "\\telecom\\pb\\new.vcf", "two");
    program.join();
    ::close(other);
    EXPECT_TRUE(waited);
    // ...and is made once: the plan let it pass once, the next one fails.
    EXPECT_EQ(written, S_OK);
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "three"), E_FAIL);
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"1.vcf", "2.vcf"}));
}

TEST_F(RlxServerTest, AWalkLooksAgainAtTheImageEachTimeItTakesTheLock)
{
    auto s = store();
    ASSERT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "one"), S_OK);
    // Another image, with another card, to be put in this one's place.
    const QString other = home() + QStringLiteral("/other");
    rlx::PhoneImage::create(other);
    QFile card(other + QStringLiteral("/telecom/pb/7.vcf"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("seven");
    card.close();
    const QByteArray lockFile = QFile::encodeName(m_dir + QStringLiteral("/.lock"));
    // Another program that waits for the lock (as the README asks of one),
    // does `change` with it taken and lets it go, while the walk's calls
    // follow each other.
    const auto whileTheWalkGoesOn = [&](const std::function<void()>& change) {
        std::atomic<bool> changed{false};
        std::thread program([&] {
            const int fd = ::open(lockFile.constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && rlxtest::waitForImageLock(fd)) {
                change();
                ::flock(fd, LOCK_UN);
            }
            if (fd >= 0)
                ::close(fd);
            changed = true;
        });
        for (int i = 0; i < 200000 && !changed; ++i)
            list(*s, "\\telecom\\pb\\*.vcf");
        program.join();
    };
    rlx::ImageWalk walk;
    // The walk holds the lock between its calls...
    bool held = false;
    for (int i = 0; i < 1000 && !held; ++i) {
        list(*s, "\\telecom\\pb\\1.vcf");
        held = !otherProgramGetsLock(m_dir);
    }
    ASSERT_TRUE(held);
    // ...and what it learnt of the image during a hold is looked at again
    // after another program had the lock: the image put in another's place,
    const QByteArray dir = QFile::encodeName(m_dir);
    whileTheWalkGoesOn([&] {
        ::rename(dir.constData(), (dir + ".old").constData());
        ::rename(QFile::encodeName(other).constData(), dir.constData());
    });
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf"), QStringList({"7.vcf"}));
    // the book's folder, opened by a read, put in another's place,
    const auto read = [&](const char* path) {
        ComPtr<IStream> opened;
        QByteArray bytes;
        if (s->OpenFile(QString::fromLatin1(path), &opened) == S_OK)
            readAllBytes(opened.get(), &bytes);
        return bytes;
    };
    EXPECT_EQ(read("\\telecom\\pb\\7.vcf"), "seven");
    whileTheWalkGoesOn([&] {
        ::rename((dir + "/telecom/pb").constData(), (dir + "/pb.old").constData());
        ::mkdir((dir + "/telecom/pb").constData(), 0777);
        QFile replaced(m_dir + QStringLiteral("/telecom/pb/7.vcf"));
        if (replaced.open(QIODevice::WriteOnly))
            replaced.write("another seven");
    });
    EXPECT_EQ(read("\\telecom\\pb\\7.vcf"), "another seven");
    // the phone taken away.
    whileTheWalkGoesOn([&] { ::unlink((dir + "/phone.ini").constData()); });
    HRESULT result = S_OK;
    EXPECT_EQ(list(*s, "\\telecom\\pb\\*.vcf", &result), QStringList());
    EXPECT_EQ(result, rlx::code::NOCONNECTION);
}

TEST_F(RlxServerTest, AProcessForkedDuringAWalkWaitsForTheImageAndWritesItsOwnFiles)
{
    const auto otherGetsIt = [&] { return otherProgramGetsLock(m_dir); };
    auto s = store();
    pid_t child = -1;
    {
        rlx::ImageWalk walk;
        // The parent's first card leaves it files made ahead for the next.
        EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "parent 1"), S_OK);
        bool held = false;
        for (int i = 0; i < 1000 && !held; ++i) {
            list(*s, "\\telecom\\pb\\1.vcf");
            held = !otherGetsIt();
        }
        ASSERT_TRUE(held);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherits the walk and the parent's open files, not
            // the hold: its call waits for the parent's walk to let go.
            ::_exit(write(*s, "\\telecom\\pb\\new.vcf", "child") == S_OK ? 0 : 1);
        }
        // The child waits for the lock (it holds the lock file's pending byte), or
        // it has ended: it took the image the walk holds.
        int status = 0;
        bool ended = false;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            ended = ended || ::waitpid(child, &status, WNOHANG) == child;
            return ended || rlxtest::waitsForImageLock(m_dir);
        }));
        EXPECT_FALSE(ended) << "the forked process wrote to the image while the walk held it";
        if (ended)
            return;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(write(*s, "\\telecom\\pb\\new.vcf", "parent 2"), S_OK);
    EXPECT_EQ(file("telecom/pb/1.vcf"), "parent 1");
    EXPECT_EQ(file("telecom/pb/2.vcf"), "child");
    EXPECT_EQ(file("telecom/pb/3.vcf"), "parent 2");
}

} // namespace
