// Reading Standard MIDI files: what a good file gives, malformed files
// refused with their reason and nothing written, and the temporary files'
// folder.

#include "plugins/sonaris/engine/midi_file.h"
#include "plugins/sonaris/engine/tests/midi_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace midifixture;

namespace {

// Sorted by name so that lists can be compared directly. Folders are listed too, which lets a
// folder standing in the place of a file show up; without NoDotAndDotDot no folder would ever look
// empty.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(MidiRead, FormatOneFileGivesAnEntryPerTrackChannelWithNotes)
{
    CMidiFile midi;
    ASSERT_EQ(midi.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1) << midi.GetLog().toStdString();
    EXPECT_EQ(midi.GetFormat(), 1);
    EXPECT_EQ(midi.GetNumberOfTracks(), 2);
    EXPECT_EQ(midi.GetTicksPerQuarter(), 96);
    ASSERT_EQ(midi.GetTracks().size(), 2u);
    EXPECT_EQ(midi.GetTracks()[1]->GetEventCount(), 15);
    EXPECT_FALSE(midi.GetTracks()[0]->IsChannelUsed(0));

    ASSERT_TRUE(midi.WriteChannelFiles());
    ASSERT_EQ(midi.GetEntryCount(), 2);
    // Neither number is a valid track or channel, so a GetEntry that leaves its outputs alone
    // cannot pass for one that filled them.
    int track = -5, channel = -5;
    midi.GetEntry(0, track, channel);
    EXPECT_EQ(std::make_pair(track, channel), std::make_pair(1, 0));
    midi.GetEntry(1, track, channel);
    EXPECT_EQ(std::make_pair(track, channel), std::make_pair(1, 9));
    midi.GetEntry(2, track, channel);
    EXPECT_EQ(std::make_pair(track, channel), std::make_pair(1, 9)) << "outputs stay for an index out of range";
    midi.GetEntry(-1, track, channel);
    EXPECT_EQ(std::make_pair(track, channel), std::make_pair(1, 9));

    // Velocity-0 note-ons are no notes: channel 0 plays 2, channel 9 3.
    EXPECT_EQ(midi.GetNoteCounts(), (std::vector<int>{2, 3}));
    // The track's GetNoteCount answers for the file's current entry, not for the track, so the
    // entry has to be chosen before both counts are asked.
    midi.SetCurEntry(1);
    EXPECT_EQ(midi.GetCurEntryNoteCount(), 3);
    EXPECT_EQ(midi.GetEntryTrack(1)->GetNoteCount(), 3);
    // Index 2 is one past the last entry; the count is then 0 instead of the previous entry's 3.
    midi.SetCurEntry(2);
    EXPECT_EQ(midi.GetCurEntryNoteCount(), 0);

    // Both entries belong to track 1, the second in the file; track 0 has no notes and so no
    // entry.
    EXPECT_EQ(midi.GetEntryTrack(0), midi.GetTracks()[1].get());
    EXPECT_EQ(midi.GetEntryTrack(0)->GetMidiFile(), &midi);
    EXPECT_EQ(midi.GetEntryTrack(2), nullptr);
    EXPECT_EQ(midi.GetEntryTrack(-1), nullptr);

    const QString folder = midi.GetTempFolder().value();
    EXPECT_EQ(midi.GetEntryFileName(0), folder + QStringLiteral("rt001.0.mid"));
    EXPECT_EQ(midi.GetEntryFileName(1), folder + QStringLiteral("rt001.9.mid"));
    EXPECT_EQ(midi.GetEntryFileName(2), QString());
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("rt001.0.mid"), QStringLiteral("rt001.9.mid")}));
}

TEST(MidiRead, LogGivesValuesWithTheirPositions)
{
    CMidiFile midi;
    ASSERT_EQ(midi.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
    const QString log = midi.GetLog();
    // The brackets hold the read position after the value, decimal and hexadecimal. The header's
    // fields end at 10, 12 and 14; the first track's id and length take 8 bytes more, to 22, and
    // its 33 bytes end at 55, where track 1 starts. The tempo's position is left open.
    for (const char* line : {"Format 1 (10, a)\n", "NumberOfTracks 2 (12, c)\n", "TicksPerQuarter 96 (14, e)\n",
                             "Track no. 0 (14, e)\n", "Length 33 (22, 16)\n", "FF51 event time: 500000 (",
                             "Events loaded 4 (55, 37)\n", "Track no. 1 (55, 37)\n", "Events loaded 15 (126, 7e)\n",
                             "Tracks loaded 2 (126, 7e)\n"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line << "\nin\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Error in")));
}

// The bytes of a good file with one part changed, and what the reader says.
struct Refusal {
    const char* name;
    QByteArray file;
    // Part of the log text, compared with case: "wrong chunk type!" comes from the file header and
    // "Wrong chunk type!" from a track, so the spelling tells which check refused the file.
    const char* reason;
};

std::vector<Refusal> refusals()
{
    // 34 bytes: a 14-byte header, the track's id and length, and 12 bytes of events. The header's
    // length field is therefore at offset 4 and the track's at 18, where the changed copies below
    // are patched.
    const QByteArray good = header(0, 1, 96) + chunk("MTrk", noteTrackBody());
    const QByteArray end = bytes({0x00, 0xFF, 0x2F, 0x00});
    const QByteArray note = bytes({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40});
    QByteArray hugeHeader = good;
    // As a signed 32-bit number this is -16, which a signed comparison with the bytes left would
    // let through.
    hugeHeader.replace(4, 4, bigEndian(0xFFFFFFF0u, 4));
    QByteArray shortHeader = good;
    // The format, track count and division take two bytes each, so a header length below 6 cannot
    // hold them.
    shortHeader.replace(4, 4, bigEndian(2, 4));
    QByteArray trackPastEnd = good;
    // One more than the 12 bytes that are there, the smallest length that runs past the end.
    trackPastEnd.replace(18, 4, bigEndian(13, 4));
    QByteArray trackHugeLength = good;
    trackHugeLength.replace(18, 4, bigEndian(0xFFFFFFFFu, 4));
    // Each case is built to get as far as the check it is meant for. In "event runs past its
    // chunk" the text event claims 3 bytes, of which the chunk holds one; the other two do follow
    // in the file, so only the chunk's length gives it away. In "cut inside the last delta" the
    // length 14 is right (8 + 4 + 2), but the last delta's bytes both announce another. In
    // "running status from the track before" the second track opens with data bytes, and the first
    // track's status must not serve them.
    return {
        {"truncated header", good.left(12), "too small, data missing!"},
        {"header cut in its id", good.left(3), "wrong chunk type!"},
        {"bad header id", QByteArray("RIFF") + good.mid(4), "wrong chunk type!"},
        {"bad track id", header(0, 1, 96) + chunk("MTrx", noteTrackBody()), "Wrong chunk type!"},
        {"header length past the end", hugeHeader, "too small, data missing!"},
        {"header shorter than its fields", shortHeader, "header length below 6!"},
        {"format 2", header(2, 1, 96) + chunk("MTrk", noteTrackBody()), "not format 0 or 1!"},
        {"no tracks", header(0, 0, 96) + chunk("MTrk", noteTrackBody()), "less than 1 or more than 1000 tracks!"},
        {"1001 tracks", header(1, 1001, 96) + chunk("MTrk", noteTrackBody()),
         "less than 1 or more than 1000 tracks!"},
        {"time code division", header(0, 1, 0xE728) + chunk("MTrk", noteTrackBody()),
         "division time code based is not supported!"},
        {"track length past the end", trackPastEnd, "Wrong track size!"},
        {"track length near 4 GB", trackHugeLength, "Wrong track size!"},
        {"empty track", header(1, 2, 96) + chunk("MTrk", QByteArray()) + chunk("MTrk", noteTrackBody()),
         "Wrong track size!"},
        {"track of an end only", header(0, 1, 96) + chunk("MTrk", end), "Wrong track size!"},
        {"fewer tracks than declared", header(1, 2, 96) + chunk("MTrk", noteTrackBody()), "Wrong chunk type!"},
        {"bytes after the last track", good + bytes({0x00}), "more data after last track"},
        {"no end of track", header(0, 1, 96) + chunk("MTrk", note + note), "Last event is not end event!"},
        {"event runs past its chunk",
         header(0, 1, 96) + chunk("MTrk", note + bytes({0x00, 0xFF, 0x01, 0x03, 0x41})) +
             bytes({0x42, 0x43, 0x00, 0xFF, 0x2F, 0x00}),
         "Track length is not correct!"},
        {"five-byte delta", header(0, 1, 96) + chunk("MTrk", bytes({0x81, 0x80, 0x80, 0x80, 0x00}) + note + end),
         "Variable length longer than 4 bytes!"},
        {"five-byte meta length",
         header(0, 1, 96) + chunk("MTrk", note + bytes({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01, 0x41}) + end),
         "Variable length longer than 4 bytes!"},
        {"five-byte exclusive length",
         header(0, 1, 96) + chunk("MTrk", note + bytes({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xF7}) + end),
         "Variable length longer than 4 bytes!"},
        {"meta length past the end", header(0, 1, 96) + chunk("MTrk", note + bytes({0x00, 0xFF, 0x01, 0x7F, 0x41}) + end),
         "Too small, data missing!"},
        {"exclusive length past the end",
         header(0, 1, 96) + chunk("MTrk", note + bytes({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0xF7}) + end),
         "Too small, data missing!"},
        {"cut inside the last delta",
         header(0, 1, 96) + bigEndian(0x4D54726B, 4) + bigEndian(14, 4) + note + end + bytes({0x81, 0x80}),
         "ReadVarLength failed"},
        {"data bytes without status", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x3C, 0x40}) + note + end),
         "Data byte without running status!"},
        {"running status from the track before",
         header(1, 2, 96) + chunk("MTrk", note + end) + chunk("MTrk", bytes({0x00, 0x3C, 0x40, 0x60, 0x3C, 0x00}) + note + end),
         "Data byte without running status!"},
        {"note cut off at the end", header(0, 1, 96) + chunk("MTrk", note + end + bytes({0x00, 0x90, 0x3C})),
         "Too small, data missing!"},
    };
}

TEST(MidiRead, MalformedFilesAreRefusedWithTheirReasonAndWriteNothing)
{
    const QByteArray good = header(0, 1, 96) + chunk("MTrk", noteTrackBody());
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        // A new object for each case, so that no log text of an earlier refusal can satisfy the
        // search for the reason.
        CMidiFile midi;
        // A good file first: its entries must not survive the refusal.
        ASSERT_EQ(midi.LoadData(good), 1);
        ASSERT_TRUE(midi.WriteChannelFiles());
        const QString folder = midi.GetTempFolder().value();
        // One channel with notes gives one file. Without this check the empty folder after the
        // refusal would prove nothing.
        ASSERT_EQ(filesIn(folder).size(), 1);

        EXPECT_EQ(midi.LoadData(r.file), 0);
        EXPECT_TRUE(midi.GetLog().contains(QLatin1String(r.reason))) << midi.GetLog().toStdString();
        EXPECT_TRUE(midi.GetLog().contains(QLatin1String("Error in")));
        EXPECT_FALSE(midi.IsLoaded());
        EXPECT_FALSE(midi.WriteChannelFiles());
        EXPECT_EQ(midi.GetEntryCount(), 0);
        // Tracks may remain from the refused read, depending on how far it got; whichever are
        // there must not write a clip.
        for (const auto& track : midi.GetTracks())
            EXPECT_FALSE(track->WriteClipFile(0, 0, 0));
        EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(u' ').toStdString();
        // Nothing was written: saving gives an empty file.
        const QString saved = folder + QStringLiteral("saved.mid");
        // Saving succeeds with nothing to save. The size of 0 also shows that the output of the
        // good file, written before, was dropped.
        EXPECT_TRUE(midi.SaveOutput(saved));
        EXPECT_EQ(QFileInfo(saved).size(), 0);
        // The test made this file itself, so it removes it before looking once more for files left
        // by the reader.
        QFile::remove(saved);
        EXPECT_TRUE(filesIn(folder).isEmpty());
    }
}

TEST(MidiRead, TheSameRefusalsFromFiles)
{
    QTemporaryDir dir;
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QStringLiteral("in.mid"));
        QFile f(path);
        // Every case uses the same path; truncating keeps the tail of a longer case from ending up
        // behind a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(r.file);
        // The bytes have to leave QFile's buffer before LoadFile opens the path.
        f.close();
        CMidiFile midi;
        EXPECT_EQ(midi.LoadFile(path), 0);
        EXPECT_TRUE(midi.GetLog().contains(QLatin1String(r.reason))) << midi.GetLog().toStdString();
    }
}

TEST(MidiRead, PathsThatGiveNoFile)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.mid"));
    // The temporary QFile creates the file and closes it at the end of the statement, leaving it
    // with no bytes.
    QFile(empty).open(QIODevice::WriteOnly);

    CMidiFile midi;
    ASSERT_EQ(midi.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
    ASSERT_TRUE(midi.WriteChannelFiles());
    // Kept now because the entry, and with it the name, is gone after the next load that gets past
    // the path check.
    const QString first = midi.GetEntryFileName(0);

    // An empty path changes nothing.
    EXPECT_EQ(midi.LoadFile(QString()), 0);
    EXPECT_EQ(midi.GetEntryCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(midi.IsLoaded());

    // A file that cannot be opened: -1, after the previous files went.
    EXPECT_EQ(midi.LoadFile(dir.filePath(QStringLiteral("missing.mid"))), -1);
    EXPECT_EQ(midi.GetEntryCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(first));

    // The file opens but has no data, so the answer is 0, as for refused contents; -1 is for a
    // path that cannot be read as a file.
    EXPECT_EQ(midi.LoadFile(empty), 0);
    EXPECT_EQ(midi.LoadFile(dir.path()), -1) << "a folder is no file";
    EXPECT_EQ(midi.LoadData(QByteArray()), 0);

    // Neither is what only looks like one: a pipe without a writer (opening
    // it would wait for ever) and a device whose bytes never end.
    const QString pipe = dir.filePath(QStringLiteral("pipe.mid"));
    // The owner may read and write the pipe, so it is not a missing permission that makes LoadFile
    // refuse it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(midi.LoadFile(pipe), -1);
    EXPECT_EQ(midi.LoadFile(QStringLiteral("/dev/zero")), -1);
    // A file over the limit is read no further than the limit.
    const QString large = dir.filePath(QStringLiteral("large.mid"));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over 16 MiB, set by size without writing data. Its zero bytes would be refused as a
    // header anyway, also with 0, so only the log text below shows that the size was the reason.
    ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1));
    file.close();
    EXPECT_EQ(midi.LoadFile(large), 0);
    EXPECT_TRUE(midi.GetLog().contains(QStringLiteral("create buffer failed!")));
}

// The buffers are class-wide: a second file object's read takes them, and
// the first one then writes nothing instead of reading freed bytes.
TEST(MidiRead, AFileWhoseInputAnotherFileTookWritesNothing)
{
    CMidiFile first;
    ASSERT_EQ(first.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
    {
        // The inner block ends the second object before the first is asked again: the first does
        // not get its input back when the other goes.
        CMidiFile second;
        ASSERT_EQ(second.LoadFile(dataPath(QStringLiteral("melody.mid"))), 1);
        EXPECT_FALSE(first.IsLoaded());
    }
    EXPECT_FALSE(first.IsLoaded());
    EXPECT_FALSE(first.WriteChannelFiles());
    EXPECT_FALSE(first.GetTracks()[1]->WriteClipFile(0, 0, 1));
    // Event 14 is the last of the track's 15 and was its end event when read. The record is still
    // there, but the bytes it refers to are not, so it no longer answers as one.
    EXPECT_FALSE(first.GetTracks()[1]->GetEvent(14).IsEndOfTrack());
    // Reading again takes the buffers back, and the same object works as before.
    EXPECT_EQ(first.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
    EXPECT_TRUE(first.WriteChannelFiles());
}

TEST(MidiRead, TemporaryFilesLiveInAPrivateFolderOfTheirOwn)
{
    // Declared outside the block so that the path can still be checked after both objects are
    // gone.
    QString folder;
    {
        CMidiFile a;
        CMidiFile b;
        folder = a.GetTempFolder().value();
        ASSERT_FALSE(folder.isEmpty());
        // File names are appended to the folder directly, so the closing slash is part of what
        // callers rely on.
        EXPECT_TRUE(folder.endsWith(u'/'));
        EXPECT_NE(folder, b.GetTempFolder().value());
        EXPECT_EQ(a.GetTempFolder().value(), folder) << "the same folder for the object's life";
        const QFileDevice::Permissions mode = QFileInfo(folder).permissions();
        // Qt may also report the current user's rights in the same value, so the owner's bits and
        // those of group and others are masked out and compared separately. Together they ask for
        // mode 0700.
        EXPECT_EQ(mode & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());

        ASSERT_EQ(a.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
        ASSERT_TRUE(a.WriteChannelFiles());
        ASSERT_TRUE(a.GetEntryTrack(0)->WriteClipFile(0, 0, 1));
        // The two channel files and rtclip.mid; Reset has to remove the clip too, though it has no
        // entry.
        EXPECT_EQ(filesIn(folder).size(), 3);
        a.Reset();
        EXPECT_TRUE(filesIn(folder).isEmpty());

        // A file that cannot be removed does not hold Reset up; it goes with
        // the folder.
        ASSERT_EQ(a.LoadFile(dataPath(QStringLiteral("two_channels.mid"))), 1);
        ASSERT_TRUE(a.WriteChannelFiles());
        const QString stuck = a.GetEntryFileName(0);
        ASSERT_TRUE(QFile::remove(stuck));
        // A folder with something in it now has the entry file's name, and removing it as a file
        // fails.
        ASSERT_TRUE(QDir().mkpath(stuck + QStringLiteral("/inside")));
        a.Reset();
        // Only the stuck name is left: rt001.9.mid, the entry after it, was still removed, so the
        // failure did not end the clean-up.
        EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("rt001.0.mid")});
    }
    // The end of the object removes the folder with all it holds, including the one Reset could
    // not remove.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
