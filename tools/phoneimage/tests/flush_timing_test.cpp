// How long the tool's writes wait for the disk when another program has
// much written and not yet on the disk, beside the same writes without it:
// the tool waits for its own files, not for the other program's.

#include "platform/rlx/phoneimage.h"
#include "platform/system/fd.h"
#include "platform/testsupport/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

class PhoneImageFlushTiming : public testsupport::TestEnv {
protected:
    // The median time of adding one card with the tool; `meanwhile` runs
    // before each addition, outside the time measured.
    qint64 medianAdd(const std::function<void()>& meanwhile)
    {
        std::vector<qint64> times;
        for (int round = 0; round < 5; ++round) {
            meanwhile();
            QProcess p;
            QElapsedTimer clock;
            clock.start();
            p.start(testsupport::buildPath(QStringLiteral(PHONEIMAGE_PATH)),
                    {QStringLiteral("add-card"), home() + QStringLiteral("/phone"), m_card});
            EXPECT_TRUE(p.waitForFinished(120000));
            times.push_back(clock.elapsed());
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    QString m_card;
};

TEST_F(PhoneImageFlushTiming, AnAdditionWaitsForItsOwnFilesNotForAnotherProgramsWrites)
{
    rlx::PhoneDescription d;
    d.phonebookCapacity = 100;
    rlx::PhoneImage::create(home() + QStringLiteral("/phone"), d);
    m_card = home() + QStringLiteral("/a.vcf");
    QFile card(m_card);
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Same\r\nEND:VCARD\r\n");
    card.close();

    const qint64 alone = medianAdd([] {});
    // Another program's 256 MB on the same file system, written anew before
    // each addition and never synced.
    const QByteArray other = QFile::encodeName(home() + QStringLiteral("/other.bin"));
    const QByteArray block(1 << 20, 'x');
    const qint64 beside = medianAdd([&] {
        ::unlink(other.constData());
        const platform::Fd file(::open(other.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(file.valid());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(::write(file.get(), block.constData(), block.size()), block.size());
    });
    ::unlink(other.constData());
    RecordProperty("alone_ms", static_cast<int>(alone));
    RecordProperty("beside_ms", static_cast<int>(beside));
    EXPECT_LT(beside, 2 * alone) << "alone " << alone << " ms, beside unsynced writes " << beside << " ms";
}

} // namespace
