// Another reader's view: python3-mido reads every file we write and finds
// the source's notes at the same times (runs where python3-mido is
// installed).

#include "plugins/sonaris/engine/midi_file.h"
#include "plugins/sonaris/engine/tests/midi_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace midifixture;

namespace {

// The Debian python first: another python on the PATH may lack mido.
QString pythonWithMido()
{
    // The first interpreter that can import mido wins; the loop runs a real import rather than
    // looking for a package.
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        QProcess p;
        p.start(QLatin1String(candidate), {QStringLiteral("-c"), QStringLiteral("import mido")});
        // waitForFinished is false for a program that does not start or hangs past a minute, and a
        // crash has no meaningful exit code, so all three checks are needed.
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return QLatin1String(candidate);
    }
    return {};
}

TEST(MidiMido, EveryWrittenFileHoldsTheSourceNotesAtTheSameTimes)
{
    const QString python = pythonWithMido();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-mido is not installed";
    QTemporaryDir dir;
    QString manifest;
    // Counts over both fixtures: it numbers the copies and is also the number of "ok" lines
    // expected at the end.
    int written = 0;
    for (const Fixture& f : fixtures()) {
        const QString source = dataPath(QLatin1String(f.name) + QStringLiteral(".mid"));
        CMidiFile midi;
        ASSERT_EQ(midi.LoadFile(source), 1);
        ASSERT_TRUE(midi.WriteChannelFiles());
        // Each clip overwrites rtclip.mid and the temporary folder ends with `midi`, so a file has
        // to be copied before the next write. The count goes up before the copy, so a failed copy
        // still counts.
        auto keep = [&](const QString& from, int track, int channel, const QString& clip) {
            const QString copy = dir.filePath(QStringLiteral("%1-%2.mid").arg(QLatin1String(f.name)).arg(++written));
            ASSERT_TRUE(QFile::copy(from, copy));
            // `clip` brings its own leading space: a channel file gives four fields, a clip six.
            // The first clip of two_channels is "two_channels-3.mid", its source, then "1 9 1 1".
            manifest += QStringLiteral("%1 %2 %3 %4%5\n").arg(copy, source).arg(track).arg(channel).arg(clip);
        };
        for (int i = 0; i < midi.GetEntryCount(); ++i) {
            int track = 0, channel = 0;
            midi.GetEntry(i, track, channel);
            keep(midi.GetEntryFileName(i), track, channel, QString());
        }
        for (const Clip& c : f.clips) {
            int track = 0, channel = 0;
            midi.GetEntry(c.entry, track, channel);
            ASSERT_TRUE(midi.GetEntryTrack(c.entry)->WriteClipFile(channel, c.first, c.last));
            keep(midi.GetTempFolder().value() + QStringLiteral("rtclip.mid"), track, channel,
                 QStringLiteral(" %1 %2").arg(c.first).arg(c.last));
        }
    }
    const QString manifestPath = dir.filePath(QStringLiteral("manifest.txt"));
    QFile m(manifestPath);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(manifest.toUtf8());
    // Closing flushes the text to disk before the other process reads it.
    m.close();

    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(python, {testsupport::sourcePath(QStringLiteral(PLM_MIDO_CHECK)), manifestPath});
    ASSERT_TRUE(check.waitForFinished(120000));
    const QString out = QString::fromUtf8(check.readAll());
    EXPECT_EQ(check.exitCode(), 0) << out.toStdString();
    // The exit code alone would not show a file left out. Two channel files and three clips, then
    // two and four, make 11.
    EXPECT_EQ(out.count(QStringLiteral("ok ")), written) << out.toStdString();
}

} // namespace
