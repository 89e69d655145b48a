#pragma once
// Small MIDI files for the tests: built byte by byte, or read from
// tests/data/midi (made by make_fixtures.py there).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midifixture {

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

inline QByteArray bigEndian(uint32_t value, int n)
{
    QByteArray out;
    for (int i = n - 1; i >= 0; --i)
        out.append(static_cast<char>(value >> (8 * i)));
    return out;
}

inline QByteArray chunk(const char* id, const QByteArray& body)
{
    return QByteArray(id, 4) + bigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

inline QByteArray header(int format, int tracks, int division)
{
    return chunk("MThd", bigEndian(format, 2) + bigEndian(tracks, 2) + bigEndian(division, 2));
}

// A note on channel 0 and its end: a track that every reader takes.
inline QByteArray noteTrackBody()
{
    return bytes({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
}

inline QByteArray dataFile(const QString& name)
{
    QFile f(QStringLiteral(PLM_MIDI_DATA "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString dataPath(const QString& name)
{
    return QStringLiteral(PLM_MIDI_DATA "/") + name;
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
