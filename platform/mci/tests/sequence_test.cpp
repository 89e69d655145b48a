// The sequencer's reading of MIDI files: times after tempo changes across
// tracks, time-code timing, and files it refuses.

#include "platform/mci/sequence.h"
#include "platform/mci/testing/midi_bytes.h"

#include <gtest/gtest.h>

using namespace midibytes;

namespace {

// noteOnUs holds the note-ons of nonzero velocity in time order. lengthUs also counts the delta
// before the end of track, so it can lie after the last note-off.
struct Timing {
    const char* name;
    QByteArray file;
    qint64 lengthUs;
    std::vector<qint64> noteOnUs;
};

TEST(Sequence, TimesFollowTheTempoMapOfAllTracks)
{
    // 480 ticks a quarter; 500000 us a quarter, then from tick 960 250000.
    const QByteArray conductor = tempo(0, 500000) + tempo(960, 250000) + endOfTrack(0);
    // Note-ons fall at ticks 0, 960 and 1440, the last note-off at 1920. The first 960 ticks last
    // 1000000 us and each further 480 last 250000, hence 1250000 for the third note and 1500000
    // for the end.
    const QByteArray melody = note(0, 60, 480) + note(480, 62, 480) + note(0, 64, 480) + endOfTrack(0);
    // 0xE728 has -25 in its high byte and 40 in its low one: 1000 ticks a second, so tick 1500 is
    // 1500000 us and the tempo event in that track must change nothing.
    const Timing cases[] = {
        {"default tempo", header(0, 1, 480) + chunk("MTrk", note(0, 60, 480) + note(480, 62, 480) + endOfTrack(240)),
         1750000, {0, 1000000}},
        {"tempo change in another track", header(1, 2, 480) + chunk("MTrk", conductor) + chunk("MTrk", melody),
         1500000, {0, 1000000, 1250000}},
        {"time code: 25 frames of 40 ticks",
         header(0, 1, 0xE728) + chunk("MTrk", tempo(0, 250000) + note(0, 60, 1000) + note(500, 62, 1000) + endOfTrack(0)),
         2500000, {0, 1500000}},
        {"running status and exclusive",
         header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C,
                                                 0x00, 0x00, 0x3E, 0x40, 0x60, 0x3E, 0x00}) + endOfTrack(0)),
         1000000, {0, 500000}},
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(c.name);
        mci::Sequence seq;
        QString error;
        ASSERT_TRUE(mci::readSequence(c.file, seq, &error)) << error.toStdString();
        EXPECT_EQ(seq.lengthUs, c.lengthUs);
        std::vector<qint64> ons;
        for (const auto& e : seq.events) {
            // A note-on of velocity zero is a note-off; the running status case ends its notes
            // that way.
            if ((e.status & 0xF0) == 0x90 && e.data2 != 0)
                ons.push_back(e.timeUs);
        }
        EXPECT_EQ(ons, c.noteOnUs);
        // Events of separate tracks must come out merged by time; equal times are allowed.
        for (size_t i = 1; i < seq.events.size(); ++i)
            EXPECT_LE(seq.events[i - 1].timeUs, seq.events[i].timeUs);
    }
}

// The length 5 counts the closing 0xF7, yet four payload bytes remain: 0xF0 is kept as the status
// and 0xF7 is dropped.
TEST(Sequence, ExclusiveMessagesLoseTheirFramingBytes)
{
    mci::Sequence seq;
    ASSERT_TRUE(mci::readSequence(
        header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) + note(0, 60, 10) +
                                             endOfTrack(0)),
        seq, nullptr));
    // The note also starts at tick 0, so the exclusive message must keep its place ahead of it.
    ASSERT_EQ(seq.events.front().status, 0xF0);
    EXPECT_EQ(seq.sysexOf(seq.events.front()).toByteArray(), bytes({0x7E, 0x7F, 0x09, 0x01}));
    EXPECT_EQ(seq.trackCount, 1);
}

TEST(Sequence, MalformedFilesAreRefused)
{
    const QByteArray track = chunk("MTrk", note(0, 60, 96) + endOfTrack(0));
    // 0xFFFFFFF0 is -16 as a signed 32-bit number, so a signed bounds check could let it pass. The
    // 0x7F lengths claim 127 bytes where one is left.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"empty", QByteArray()},
        {"no header", QByteArray("RIFF0000WAVEfmt ")},
        {"header length past the end", chunk("MThd", bytes({0, 0, 0, 1, 0, 96})).replace(4, 4, bigEndian(0xFFFFFFF0u, 4))},
        {"format 2", header(2, 1, 96) + track},
        {"zero ticks a quarter", header(0, 1, 0) + track},
        {"no track", header(0, 1, 96)},
        {"chunk past the end", header(0, 1, 96) + track.left(track.size() - 1)},
        {"five-byte delta", header(0, 1, 96) + chunk("MTrk", bytes({0x81, 0x80, 0x80, 0x80, 0x00}) + endOfTrack(0))},
        {"data byte without status", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x3C, 0x40}) + endOfTrack(0))},
        {"meta longer than its track", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xFF, 0x01, 0x7F, 0x41}))},
        {"exclusive longer than its track", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0xF0, 0x7F, 0x41}))},
        {"note cut off", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x90, 0x3C}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mci::Sequence seq;
        QString error;
        EXPECT_FALSE(mci::readSequence(c.file, seq, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(seq.events.empty());
    }
}

} // namespace
