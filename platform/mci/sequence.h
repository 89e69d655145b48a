#pragma once
// A Standard MIDI file as the sequencer plays it: the channel and system
// exclusive events of all tracks in time order, in microseconds from the
// start after the tempo changes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace mci {

// Sixteen bytes: a file of the largest size holds millions of events.
struct SequenceEvent {
    qint64 timeUs = 0;
    uint8_t status = 0;  // 0x80..0xEF, or 0xF0 for system exclusive
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    // System exclusive: its message in Sequence::sysexParts.
    uint32_t sysex = 0;
};

// The longest a file may play: its length in milliseconds is a 32-bit
// status value.
inline constexpr qint64 kMaxLengthUs = qint64(0xFFFFFFFF) * 1000;

struct Sequence {
    std::vector<SequenceEvent> events;
    // The exclusive messages between F0 and their closing F7, one after
    // the other, and where each lies.
    QByteArray sysex;
    struct SysexPart {
        uint32_t offset;
        uint32_t length;
    };
    std::vector<SysexPart> sysexParts;
    // The time of the last event of any track (its end of track).
    qint64 lengthUs = 0;
    int trackCount = 0;

    qint64 lengthMs() const { return (lengthUs + 500) / 1000; }
    QByteArrayView sysexOf(const SequenceEvent& e) const
    {
        const SysexPart& part = sysexParts[e.sysex];
        return QByteArrayView(sysex.constData() + part.offset, part.length);
    }
};

// Reads format 0 and 1 files with ticks per quarter or time-code timing.
// Every length is checked against the bytes of its chunk; false with the
// reason in `error` for a file that breaks the format or plays longer than
// kMaxLengthUs.
bool readSequence(const QByteArray& file, Sequence& out, QString* error);

} // namespace mci
