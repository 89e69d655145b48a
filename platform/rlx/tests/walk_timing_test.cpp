// Another program's wait for the phone image while a walk reads or writes it:
// the walk lets the lock go at least every 20 ms, so the other's wait stays
// well below 50 ms at the median. Runs alone (slow label); a round over the
// bound is measured again.

#include "platform/rlx/tests/serverfixture.h"
#include "platform/testsupport/timing.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace com;
using rlxtest::RlxServerTest;

using Clock = std::chrono::steady_clock;

TEST_F(RlxServerTest, AnotherProgramWaitsForTheImageLittleWhileAWalkReadsOrWritesIt)
{
    constexpr int kCards = 2000;
    constexpr int kTries = 40;
    constexpr double kBoundMs = 50;
    rlx::PhoneDescription big;
    big.phonebookCapacity = kCards;
    useImage(big);
    const auto cardText = [](int i) {
        return QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Name%1;Given\r\nTEL;CELL:%1\r\nEND:VCARD\r\n").arg(i);
    };
    for (int i = 0; i < kCards; ++i)
        ASSERT_EQ(m_image->addCard(cardText(i)), S_OK);
    auto s = store();
    const QByteArray lockFile = QFile::encodeName(m_dir + QStringLiteral("/.lock"));
    struct Case {
        const char* name;
        std::function<void(int card)> call; // one call of the walk on card `card`
    };
    const Case cases[] = {
        {"reads",
         [&](int i) {
             ComPtr<IStream> card;
             QByteArray bytes;
             if (s->OpenFile(QStringLiteral("\\telecom\\pb\\%1.vcf").arg(i), &card) == S_OK)
                 readAllBytes(card.get(), &bytes);
         }},
        {"writes",
         [&](int i) { write(*s, QStringLiteral("\\telecom\\pb\\%1.vcf").arg(i), cardText(i).toUtf8()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double ratio = testsupport::lowestRatio(1.0, [&] {
            // The other program: a lock file of its own, taken as the
            // README asks of one (waiting on its pending byte) and let go
            // again now and then while the walk goes on.
            std::vector<double> waitsMs;
            std::atomic<bool> done{false};
            std::thread other([&] {
                while (int(waitsMs.size()) < kTries) {
                    const int fd = ::open(lockFile.constData(), O_RDWR | O_CLOEXEC);
                    const Clock::time_point asked = Clock::now();
                    const bool got = rlxtest::waitForImageLock(fd);
                    waitsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
                    if (!got)
                        ADD_FAILURE() << "the other program did not get the lock";
                    ::flock(fd, LOCK_UN);
                    ::close(fd);
                    std::this_thread::sleep_for(std::chrono::milliseconds(3));
                }
                done = true;
            });
            {
                rlx::ImageWalk walk;
                for (int round = 0; !done; ++round)
                    for (int i = 1; i <= kCards && !done; ++i)
                        c.call(i);
            }
            other.join();
            std::sort(waitsMs.begin(), waitsMs.end());
            const double median = waitsMs[waitsMs.size() / 2];
            std::printf("another program's wait for the image while a walk %s %d cards: median %.2f ms, "
                        "longest %.2f ms (median at most %.0f ms)\n",
                        c.name, kCards, median, waitsMs.back(), kBoundMs);
            return median / kBoundMs;
        });
        EXPECT_LE(ratio, 1.0);
    }
}

} // namespace
