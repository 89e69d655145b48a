/*
 * Parses one track event into offsets, a status and a delta, and writes it out again from these
 * and the input, which must still be loaded then. Read moves the shared read position past the
 * whole event; ToRecord packs the result and the Record constructor unpacks it. Events have to be
 * read in file order, because a channel event leaves its status and data length in the shared
 * running status for the next one.
 */
#include "plugins/sonaris/engine/midi_event.h"

CMidiEvent::CMidiEvent(const Record& record)
    : m_start(static_cast<int>(record.start)), m_dataStart(m_start + (record.dataOffset & 0x7F)),
      m_end(static_cast<int>(record.end)), m_runningStatusUsed((record.dataOffset & 0x80) != 0),
      m_status(record.status)
{
    // The delta's bytes passed every check when the event was read (and
    // are not read at all once that input is gone).
    if (m_dataStart > GetInputSize())
        return;
    for (const uint8_t* p = InputAt(m_start); p < InputAt(m_dataStart); ++p)
        m_delta = (m_delta << 7) | (*p & 0x7F);
}

CMidiEvent::Record CMidiEvent::ToRecord() const
{
    // ReadVarLength takes at most four bytes, so the delta's length leaves the top bit free for
    // the flag: two delta bytes under running status give 0x82.
    return {static_cast<uint32_t>(m_start), static_cast<uint32_t>(m_end), m_status,
            static_cast<uint8_t>((m_dataStart - m_start) | (m_runningStatusUsed ? 0x80 : 0))};
}

bool CMidiEvent::Read()
{
    m_start = GetReadPosition();
    if (!HasInput()) {
        LogError("Too small, data missing!");
        return false;
    }
    int delta = 0;
    if (!ReadVarLength(delta))
        return false;
    m_delta = delta;
    m_dataStart = GetReadPosition();
    if (!HasInput()) {
        LogError("Wrong delta time!");
        LogError("Too small, data missing!");
        return false;
    }
    const uint8_t b = ReadByte(true);
    qint64 skip = 0;
    m_status = 0;
    m_runningStatusUsed = false;
    if (b == 0xFF) {
        if (!HasInput()) {
            LogError("Too small, data missing!");
            return false;
        }
        const uint8_t type = ReadByte(true);
        if (type == 0x51) {
            // The tempo is logged; the length byte is read again below.
            const int lengthAt = GetReadPosition();
            // Steps over the length byte to reach the tempo: 07 A1 20 is logged as 500000.
            ReadByte(true);
            LogValue("FF51 event time:", ReadBigEndian(3));
            SetReadPosition(lengthAt);
        }
        int length = 0;
        if (!ReadVarLength(length))
            return false;
        skip = length;
    } else if (b == 0xF0 || b == 0xF7) {
        int length = 0;
        if (!ReadVarLength(length))
            return false;
        skip = length;
    } else if (b == 0xF2) {
        skip = 2;
    } else if (b == 0xF3) {
        skip = 1;
    } else if (b >= 0xF1) {
        skip = 0;
    } else if (b >= 0x80) {
        skip = (b >= 0xC0 && b <= 0xDF) ? 1 : 2;
        SetRunningStatus(b, static_cast<int>(skip));
        m_status = b;
    } else {
        // A data byte continues the running status; with none there is
        // nothing to tell how long the event is.
        if (RunningStatus() == 0) {
            LogError("Data byte without running status!");
            return false;
        }
        m_runningStatusUsed = true;
        m_status = RunningStatus();
        // b was already the first data byte, so one fewer remains: 1 under a 0x90 status, 0 under
        // 0xC0.
        skip = RunningLength() - 1;
    }
    // Summed in 64 bits, since a length can reach 268435455 and the sum could exceed an int.
    const qint64 end = GetReadPosition() + skip;
    if (end > GetInputSize()) {
        LogError("Too small, data missing!");
        return false;
    }
    SetReadPosition(static_cast<int>(end));
    m_end = static_cast<int>(end);
    return true;
}

int CMidiEvent::GetNoteOnVelocity() const
{
    if ((m_status & 0xF0) != 0x90)
        return 0;
    const int velocityAt = m_dataStart + (m_runningStatusUsed ? 1 : 2);
    // m_end is checked against the input size because the input may have been cleared since the
    // event was read.
    return velocityAt < m_end && m_end <= GetInputSize() ? *InputAt(velocityAt) : 0;
}

bool CMidiEvent::IsEndOfTrack() const
{
    if (m_end - m_dataStart != 3 || m_end > GetInputSize())
        return false;
    const uint8_t* p = InputAt(m_dataStart);
    return p[0] == 0xFF && p[1] == 0x2F && p[2] == 0x00;
}

bool CMidiEvent::Write(qint64 deltaMode) const
{
    // A mode of 127 with a delta of 96 gives 223, written as 0x81 0x5F; mode 0 copies the source
    // bytes, so a padded delta stays padded.
    bool ok;
    if (deltaMode == -1)
        ok = WriteByte(0);
    else if (deltaMode == 0)
        ok = CopyInput(m_start, m_dataStart - m_start);
    else if (deltaMode + m_delta > kMaxVarLength)
        ok = false;
    else
        ok = WriteVarLength(static_cast<uint32_t>(deltaMode + m_delta));
    if (!ok)
        return false;
    if (m_status == 0)
        return CopyInput(m_dataStart, m_end - m_dataStart);
    // The status byte is written even where the source relied on running status, because the event
    // it relied on may have been left out; such an event grows by one byte.
    const int dataFrom = m_runningStatusUsed ? m_dataStart : m_dataStart + 1;
    return WriteByte(m_status & 0xF0) && CopyInput(dataFrom, m_end - dataFrom);
}
