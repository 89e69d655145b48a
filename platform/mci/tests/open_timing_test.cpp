// Opening a MIDI file just under the size limit, 5.5 million events in
// running status, takes well under a few seconds (it took 35 s) and a
// bounded memory (it took 507 MB): the window that opens it stays usable.
// Runs alone (slow label).

#include "platform/mci/mci.h"
#include "platform/mci/testing/midi_bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/resource.h>

using namespace midibytes;

namespace {

// One note-on, then `events - 1` more in running status, three bytes each.
QByteArray runningStatusFile(int events)
{
    QByteArray track = bytes({0x00, 0x90, 0x3C, 0x64});
    track.reserve(qsizetype(events) * 3 + 8);
    for (int i = 1; i < events; ++i)
        track += bytes({0x00, 0x3C, 0x64});
    return header(0, 1, 96) + chunk("MTrk", track + endOfTrack(0));
}

long peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

TEST(OpenTimingTest, AFileOfMillionsOfEventsOpensInSecondsAndBoundedMemory)
{
    static int argc = 1;
    static char name[] = "open_timing_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const auto write = [&](const char* file, const QByteArray& content) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };
    const QString large = write("large.mid", runningStatusFile(5'500'000));
    ASSERT_LT(QFile(large).size(), 16 * 1024 * 1024);

    const auto fastest = [](const QString& file) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            mci::OpenParms open;
            open.deviceType = QStringLiteral("sequencer");
            open.elementName = file;
            EXPECT_EQ(mci::sendCommand(0, mci::MCI_OPEN, mci::MCI_OPEN_TYPE | mci::MCI_OPEN_ELEMENT, open), 0u);
            best = std::min(best, t.elapsed());
            mci::GenericParms close;
            mci::sendCommand(open.deviceId, mci::MCI_CLOSE, 0, close);
        }
        return best;
    };
    const qint64 largeMs = fastest(large);
    const long peak = peakMegabytes();
    std::printf("open: %lld ms for 5.5 M events; the process took at most %ld MB\n",
                static_cast<long long>(largeMs), peak);
    EXPECT_LT(largeMs, 3000);
    // The file's bytes and sixteen bytes an event (about 105 MB), besides
    // the file this test made.
    EXPECT_LT(peak, 250);
}

} // namespace
