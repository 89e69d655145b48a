// Writing the per-channel files and clips: whole outputs against golden
// files computed apart (tests/data/midi/expected_outputs.py), the rules of
// the event order and timing checked event by event, saving, and writes
// that must not leave a broken or stale file.

#include "platform/testsupport/script_golden.h"
#include "plugins/sonaris/engine/midi_file.h"
#include "plugins/sonaris/engine/tests/midi_dump.h"
#include "plugins/sonaris/engine/tests/midi_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace midifixture;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every channel file of a fixture and the given clips, as one text.
QString writtenFiles(const QString& fixture, const std::vector<Clip>& clips)
{
    CMidiFile midi;
    if (midi.LoadFile(dataPath(fixture)) != 1 || !midi.WriteChannelFiles())
        return QStringLiteral("not read: ") + midi.GetLog();
    QString out;
    for (int i = 0; i < midi.GetEntryCount(); ++i) {
        out += QStringLiteral("== ") + QFileInfo(midi.GetEntryFileName(i)).fileName() + u'\n';
        out += mididump::text(readAll(midi.GetEntryFileName(i)));
    }
    for (const Clip& c : clips) {
        int track = 0, channel = 0;
        midi.GetEntry(c.entry, track, channel);
        out += QStringLiteral("== rtclip.mid: track %1, channel %2, notes %3 to %4\n")
                   .arg(track).arg(channel).arg(c.first).arg(c.last);
        if (!midi.GetEntryTrack(c.entry)->WriteClipFile(channel, c.first, c.last)) {
            out += QStringLiteral("not written\n");
            continue;
        }
        const QByteArray bytes = readAll(midi.GetTempFolder().value() + QStringLiteral("rtclip.mid"));
        if (bytes != CMidiBase::GetOutput())
            out += QStringLiteral("file differs from the output\n");
        out += mididump::text(bytes);
    }
    return out;
}

TEST(MidiWrite, ChannelFilesAndClipsMatchTheGoldensOfTheIndependentComputation)
{
    for (const Fixture& f : fixtures()) {
        const QString name = QLatin1String(f.name);
        SCOPED_TRACE(f.name);
        const QByteArray golden = readAll(dataPath(name + QStringLiteral(".expected")));
        ASSERT_FALSE(golden.isEmpty());
        EXPECT_EQ(writtenFiles(name + QStringLiteral(".mid"), f.clips), QString::fromLatin1(golden));
        // The goldens are still what the independent computation gives.
        testsupport::expectScriptOutput(dataPath(QStringLiteral("expected_outputs.py")), {name}, golden);
    }
}

// The note-ons of a written file, in order, as (tick, note).
std::vector<std::pair<qint64, int>> noteOns(const mididump::Track& t)
{
    std::vector<std::pair<qint64, int>> out;
    for (const auto& e : t.events) {
        const auto s = static_cast<uint8_t>(e.body[0]);
        if ((s & 0xF0) == 0x90 && static_cast<uint8_t>(e.body[2]) != 0)
            out.emplace_back(e.tick, static_cast<uint8_t>(e.body[1]));
    }
    return out;
}

TEST(MidiWrite, ChannelFilesStartAtOnceKeepTheTimingAndEndLate)
{
    CMidiFile midi;
    ASSERT_EQ(midi.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
    ASSERT_TRUE(midi.WriteChannelFiles());
    for (int i = 0; i < midi.GetEntryCount(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray file = readAll(midi.GetEntryFileName(i));
        const mididump::Track t = mididump::parse(file);
        ASSERT_TRUE(t.ok);
        // Format 0, one track, the source's division; the length field
        // covers the track.
        EXPECT_EQ(t.header, header(0, 1, 96));
        EXPECT_EQ(qint64(t.length), file.size() - 22);
        for (const auto& e : t.events) {
            const auto s = static_cast<uint8_t>(e.body[0]);
            EXPECT_TRUE(s >= 0xF0 || (s & 0x0F) == 0) << "every channel event on channel 0, with its status";
        }
        ASSERT_FALSE(t.events.empty());
        EXPECT_EQ(t.events.back().body, bytes({0xFF, 0x2F, 0x00}));
    }
    // Channel 0 begins after a rest of 624 ticks in the source; its first
    // note is at 0, the next 96 ticks later as in the source, and the end,
    // 10 ticks after the last event in the source, comes 137 ticks after it.
    const mididump::Track piano = mididump::parse(readAll(midi.GetEntryFileName(0)));
    const auto notes = noteOns(piano);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::make_pair(qint64(0), 0x3C));
    EXPECT_EQ(notes[1], std::make_pair(qint64(96), 0x3E));
    EXPECT_EQ(piano.events.back().delta, 137u);
    // A running-status velocity-0 note-on is written with its status.
    EXPECT_EQ(piano.events[piano.events.size() - 3].body, bytes({0x90, 0x3E, 0x00}));
}

// The clips of melody's channel 0 (30 notes): where they stop and what
// follows.
TEST(MidiWrite, ClipsHoldTheirNotesThenAllNotesOffAndTheEnd)
{
    CMidiFile midi;
    ASSERT_EQ(midi.LoadFile(dataPath(QStringLiteral("melody.mid"))), 1);
    ASSERT_TRUE(midi.WriteChannelFiles());
    CMidiTrack* track = midi.GetEntryTrack(0);
    ASSERT_NE(track, nullptr);
    struct Case {
        const char* name;
        int first, last;
        size_t notes;
    } cases[] = {
        {"first 20 notes", 0, 19, 20},
        {"notes 5 to 9", 5, 9, 5},
        {"first after last", 10, 4, 0},
        {"past the last note", 25, 40, 5},
        {"one note", 29, 29, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(track->WriteClipFile(0, c.first, c.last));
        const mididump::Track t = mididump::parse(readAll(midi.GetTempFolder().value() + QStringLiteral("rtclip.mid")));
        ASSERT_TRUE(t.ok);
        const auto notes = noteOns(t);
        EXPECT_EQ(notes.size(), c.notes);
        if (!notes.empty()) {
            EXPECT_EQ(notes.front().first, 0) << "a clip starts at once";
        }
        ASSERT_GE(t.events.size(), 3u);
        const auto& allOff = t.events[t.events.size() - 2];
        EXPECT_EQ(allOff.deltaBytes, bytes({0x81, 0x6F}));
        EXPECT_EQ(allOff.body, bytes({0xB0, 0x7B, 0x00}));
        EXPECT_EQ(t.events.back().body, bytes({0xFF, 0x2F, 0x00}));
        // The meta events up to the cut come along.
        EXPECT_EQ(t.events[0].body.left(2), bytes({0xFF, 0x51}));
        if (c.last < 29 && c.notes > 0) {
            // The last note-on is the clip's last note, right before the
            // all-notes-off.
            EXPECT_EQ(t.events[t.events.size() - 3].body.left(1), bytes({0x90}));
        }
    }
    // The 20-note clip ends right after the 20th note-on (19 notes of 240
    // ticks on and 240 off before it, the tempo change not yet reached).
    ASSERT_TRUE(track->WriteClipFile(0, 0, 19));
    const auto notes = noteOns(mididump::parse(CMidiBase::GetOutput()));
    EXPECT_EQ(notes.back().first, 19 * 480);
}

TEST(MidiWrite, SaveOutputStoresTheFileWrittenLast)
{
    QTemporaryDir dir;
    CMidiFile midi;
    const QString target = dir.filePath(QStringLiteral("mine.mid"));
    // Nothing written yet: the file is made, empty.
    EXPECT_TRUE(midi.SaveOutput(target));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);

    ASSERT_EQ(midi.LoadFile(dataPath(QStringLiteral("melody.mid"))), 1);
    ASSERT_TRUE(midi.WriteChannelFiles());
    ASSERT_TRUE(midi.GetEntryTrack(1)->WriteClipFile(1, 0, 2));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file, longer than the clip will be ............................................"
              "..........................................................................................");
    old.close();
    ASSERT_TRUE(midi.SaveOutput(target));
    EXPECT_EQ(readAll(target), readAll(midi.GetTempFolder().value() + QStringLiteral("rtclip.mid")));

    EXPECT_FALSE(midi.SaveOutput(dir.path())) << "a folder is no file";
    EXPECT_FALSE(midi.SaveOutput(QStringLiteral("/proc/no/such/place.mid")));
    // A folder that does not exist is not made.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(midi.SaveOutput(missing + QStringLiteral("/mine.mid")));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // An empty output truncates a file that is there.
    midi.Reset();
    ASSERT_TRUE(midi.SaveOutput(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

// A source header longer than its fields: the written header says 6.
TEST(MidiWrite, WrittenHeaderLengthIsAlwaysSix)
{
    const QByteArray longHeader = chunk("MThd", bigEndian(0, 2) + bigEndian(1, 2) + bigEndian(96, 2) + bytes({0, 0})) +
                                  chunk("MTrk", noteTrackBody());
    const QByteArray standard = header(0, 1, 96) + chunk("MTrk", noteTrackBody());
    QByteArray written[2];
    int i = 0;
    for (const QByteArray& source : {longHeader, standard}) {
        CMidiFile midi;
        ASSERT_EQ(midi.LoadData(source), 1) << midi.GetLog().toStdString();
        ASSERT_TRUE(midi.WriteChannelFiles());
        written[i++] = readAll(midi.GetEntryFileName(0));
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(written[0].mid(4, 4), bigEndian(6, 4));
    CMidiFile again;
    EXPECT_EQ(again.LoadData(written[0]), 1) << again.GetLog().toStdString();
}

// Channel 1 events with the largest delta between channel 0's note and its
// end: the carried delta no longer fits a variable-length number.
TEST(MidiWrite, DeltaTooLargeForTheFileIsRefusedAndLeavesNoClip)
{
    const QByteArray longRest = bytes({0xFF, 0xFF, 0xFF, 0x7F});
    const QByteArray body = bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x91, 0x3C, 0x40}) + longRest +
                            bytes({0x81, 0x3C, 0x40}) + longRest + bytes({0x91, 0x3C, 0x40}) + longRest +
                            bytes({0x81, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    CMidiFile midi;
    ASSERT_EQ(midi.LoadData(header(0, 1, 96) + chunk("MTrk", body)), 1) << midi.GetLog().toStdString();
    EXPECT_FALSE(midi.WriteChannelFiles());
    EXPECT_EQ(midi.GetEntryCount(), 0);
    EXPECT_TRUE(QDir(midi.GetTempFolder().value()).entryList(QDir::Files).isEmpty());

    CMidiTrack* track = midi.GetTracks()[0].get();
    const QString clip = midi.GetTempFolder().value() + QStringLiteral("rtclip.mid");
    ASSERT_TRUE(track->WriteClipFile(1, 0, 1));
    ASSERT_TRUE(QFileInfo::exists(clip));
    // Channel 0's note-off comes three long rests after its note.
    EXPECT_FALSE(track->WriteClipFile(0, 0, 5));
    EXPECT_FALSE(QFileInfo::exists(clip)) << "the clip from before is gone";
    EXPECT_TRUE(CMidiBase::GetOutput().isEmpty());
    // What is saved now is the empty output.
    const QString saved = midi.GetTempFolder().value() + QStringLiteral("saved.mid");
    EXPECT_TRUE(midi.SaveOutput(saved));
    EXPECT_EQ(QFileInfo(saved).size(), 0);
    QFile::remove(saved);
}

} // namespace
