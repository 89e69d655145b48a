/*
 * The helpers return pieces of a file that a test joins with +: events make up a track body,
 * chunk() puts the id and length before it, and header() goes in front of the tracks. Nothing is
 * checked, so broken files can be built too.
 */
#pragma once
// Standard MIDI files built byte by byte for tests.

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

namespace midibytes {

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

inline QByteArray varLength(uint32_t value)
{
    // The last byte has its high bit clear and the ones prepended have it set: 480 becomes 0x83
    // 0x60.
    QByteArray out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7)
        out.prepend(static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

inline QByteArray chunk(const char* id, const QByteArray& body)
{
    // Copies exactly four characters, so the id must have at least that many.
    return QByteArray(id, 4) + bigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

inline QByteArray header(int format, int tracks, int division)
{
    return chunk("MThd", bigEndian(format, 2) + bigEndian(tracks, 2) + bigEndian(division, 2));
}

inline QByteArray endOfTrack(uint32_t delta = 0)
{
    return varLength(delta) + bytes({0xFF, 0x2F, 0x00});
}

inline QByteArray tempo(uint32_t delta, uint32_t microsecondsPerQuarter)
{
    // Three bytes hold at most 0xFFFFFF; higher bits are dropped.
    return varLength(delta) + bytes({0xFF, 0x51, 0x03}) + bigEndian(microsecondsPerQuarter, 3);
}

// A note of `length` ticks on channel 0 after a rest of `rest` ticks.
inline QByteArray note(uint32_t rest, int key, uint32_t length)
{
    return varLength(rest) + bytes({0x90, key, 0x64}) + varLength(length) + bytes({0x80, key, 0x40});
}

} // namespace midibytes
