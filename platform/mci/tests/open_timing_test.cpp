// Opening a MIDI file just under the size limit, 5.5 million events in
// running status, takes well under a few seconds (it took 35 s) and a
// bounded memory (it took 507 MB): the window that opens it stays usable.
// The time is bounded against the reference work timed in the same round,
// and a round over the bound is measured again. Runs alone (slow label).

#include "platform/mci/mci.h"
#include "platform/mci/testing/midi_bytes.h"
#include "platform/testsupport/timing.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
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

    // The fastest of three opens, each device closed untimed.
    const auto fastestOpenNs = [](const QString& file) {
        mci::MCIDEVICEID opened = 0;
        const auto close = [&] {
            mci::GenericParms parms;
            if (opened)
                mci::sendCommand(opened, mci::MCI_CLOSE, 0, parms);
            opened = 0;
        };
        const qint64 best = testsupport::fastestNs(
            3,
            [&] {
                mci::OpenParms open;
                open.deviceType = QStringLiteral("sequencer");
                open.elementName = file;
                EXPECT_EQ(mci::sendCommand(0, mci::MCI_OPEN, mci::MCI_OPEN_TYPE | mci::MCI_OPEN_ELEMENT, open), 0u);
                opened = open.deviceId;
            },
            close);
        close();
        return best;
    };
    // 3 s where the reference work takes 20 ms.
    constexpr double kBound = 150;
    const double ratio = testsupport::lowestRatio(kBound, [&] {
        const qint64 referenceNs = testsupport::referenceNs();
        const qint64 openNs = fastestOpenNs(large);
        const double r = double(openNs) / double(referenceNs);
        std::printf("open: %.0f ms for 5.5 M events, the reference work %.1f ms: x%.1f (at most x%.0f)\n", openNs / 1e6,
                    referenceNs / 1e6, r, kBound);
        return r;
    });
    EXPECT_LE(ratio, kBound);
    const long peak = peakMegabytes();
    std::printf("the process took at most %ld MB\n", peak);
    // The file's bytes and sixteen bytes an event (about 105 MB), besides
    // the file this test made.
    EXPECT_LT(peak, 250);
}

} // namespace
