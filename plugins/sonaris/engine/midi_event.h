#pragma once
// One event of a track, held as offsets into the class-wide input.

#include "plugins/sonaris/engine/midi_base.h"

class CMidiEvent : public CMidiBase {
public:
    // What a track keeps of an event: 12 bytes instead of the whole object,
    // which matters at hundreds of thousands of events. The delta is read
    // again from the input when the event is taken back.
    struct Record {
        uint32_t start;
        uint32_t end;
        uint8_t status;
        // Data start - start, with the top bit set for running status.
        uint8_t dataOffset;
    };

    CMidiEvent() = default;
    explicit CMidiEvent(const Record& record);
    Record ToRecord() const;

    // Reads the event at the read position; false (with the reason in the
    // log) when it is cut off or malformed.
    bool Read();
    // Appends the event to the output. deltaMode -1 writes delta 0, 0 the
    // event's own delta bytes, any other m the delta m + the event's delta.
    // A channel event gets its status byte with the channel bits cleared.
    bool Write(qint64 deltaMode) const;

    // status & 0x0F, -1 for a system, system exclusive or meta event.
    int GetChannel() const { return m_status == 0 ? -1 : (m_status & 0x0F); }
    int GetStatusType() const { return m_status & 0xF0; }
    int GetNoteOnVelocity() const;
    // A note-on whose velocity is not 0.
    bool IsNoteOn() const { return GetNoteOnVelocity() != 0; }
    bool IsEndOfTrack() const;

    int GetDelta() const { return m_delta; }
    int GetStart() const { return m_start; }
    int GetDataStart() const { return m_dataStart; }
    int GetEnd() const { return m_end; }
    bool UsesRunningStatus() const { return m_runningStatusUsed; }
    uint8_t GetStatus() const { return m_status; }

private:
    int m_start = 0;
    int m_dataStart = 0;
    int m_end = 0;
    int m_delta = 0;
    bool m_runningStatusUsed = false;
    // The channel status that applies, 0 for system, exclusive and meta.
    uint8_t m_status = 0;
};
