#pragma once
// Small MIDI files for the tests: built byte by byte, or read from
// tests/data/midi (made by make_fixtures.py there).

#include "platform/mci/testing/midi_bytes.h"
#include "platform/testsupport/testenv.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace midifixture {

using namespace midibytes;

// A note on channel 0 and its end: a track that every reader takes.
inline QByteArray noteTrackBody()
{
    return bytes({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
}

inline QByteArray dataFile(const QString& name)
{
    QFile f(testsupport::sourcePath(QStringLiteral(PLM_MIDI_DATA "/")) + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString dataPath(const QString& name)
{
    return testsupport::sourcePath(QStringLiteral(PLM_MIDI_DATA "/")) + name;
}

// The clips the tests write of each fixture: an entry (a track channel) and
// the notes first to last. two_channels: entry 0 = track 1 channel 0 (2
// notes), 1 = track 1 channel 9 (3 notes); melody: 0 = channel 0 (30
// notes), 1 = channel 1 (6 notes).
struct Clip {
    int entry;
    int first;
    int last;
};

struct Fixture {
    const char* name;  // without ".mid"
    std::vector<Clip> clips;
};

inline const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> all = {
        {"two_channels", {{1, 1, 1}, {0, 0, 5}, {1, 0, 0}}},
        {"melody", {{0, 0, 19}, {0, 5, 9}, {0, 10, 4}, {1, 0, 2}}},
    };
    return all;
}

} // namespace midifixture
