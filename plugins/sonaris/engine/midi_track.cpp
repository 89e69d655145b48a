#include "plugins/sonaris/engine/midi_track.h"

#include "plugins/sonaris/engine/midi_file.h"

#include <QFile>

#include <algorithm>

namespace {

// Writes the kept events of one channel. Until the channel's first note-on
// is written every event gets delta 0, so the file starts with its first
// note at once; afterwards the deltas of the events left out are carried to
// the next event written, so the source timing stays.
class ChannelWriter {
public:
    explicit ChannelWriter(int channel) : m_channel(channel) {}

    void leaveOut(const CMidiEvent& e) { m_pending += e.GetDelta(); }

    bool write(const CMidiEvent& e, bool lastOfTrack)
    {
        qint64 mode;
        if (m_beforeFirstNote) {
            mode = -1;
            if (e.GetChannel() == m_channel && e.IsNoteOn())
                m_beforeFirstNote = false;
        } else {
            // The end comes at least 127 ticks after the event before it.
            if (lastOfTrack && m_pending + e.GetDelta() < 127)
                m_pending = 127;
            mode = m_pending;
        }
        m_pending = 0;
        return e.Write(mode);
    }

private:
    int m_channel;
    qint64 m_pending = 0;
    bool m_beforeFirstNote = true;
};

} // namespace

bool CMidiTrack::Read(int& channelsWithNotes)
{
    // Running status never carries over from the track before.
    SetRunningStatus(0, 0);
    std::array<int, 16> noteCounts{};
    bool good = false;
    if (ReadString(4) != "MTrk") {
        LogError("Wrong chunk type!");
    } else {
        const uint32_t length = ReadBigEndian(4);
        if (length < 12 || length > static_cast<uint32_t>(GetInputSize() - GetReadPosition())) {
            LogError("Wrong track size!");
        } else {
            m_chunkLength = static_cast<int>(length);
            LogValue("Length", length);
            const int chunkEnd = GetReadPosition() + m_chunkLength;
            // Most events take three or four bytes; a long exclusive message
            // must not reserve room for events that are not there.
            m_events.reserve(std::min<uint32_t>(length / 4 + 1, 65536));
            // An event that cannot be read fails the track, also where the
            // bytes it took happen to end the chunk.
            good = true;
            while (GetReadPosition() < chunkEnd - 1) {
                CMidiEvent event;
                if (!event.Read()) {
                    good = false;
                    break;
                }
                m_events.push_back(event.ToRecord());
                if (event.IsNoteOn())
                    ++noteCounts[event.GetChannel()];
            }
            if (GetReadPosition() != chunkEnd) {
                LogError("Track length is not correct!\n");
                good = false;
            }
            if (m_events.empty() || !CMidiEvent(m_events.back()).IsEndOfTrack()) {
                LogError("Last event is not end event!\n");
                good = false;
            }
        }
    }
    LogValue("Events loaded", static_cast<qint64>(m_events.size()));
    for (int channel = 0; channel < 16; ++channel) {
        if (noteCounts[channel] > 0) {
            m_channelUsed[channel] = true;
            m_file->AddNoteCount(noteCounts[channel]);
            ++channelsWithNotes;
        }
    }
    return good;
}

bool CMidiTrack::WriteChannelFiles()
{
    for (int channel = 0; channel < 16; ++channel) {
        if (m_channelUsed[channel] && !WriteChannelFile(channel))
            return false;
    }
    return true;
}

bool CMidiTrack::WriteChannelFile(int channel)
{
    if (!WriteChannelData(channel) || !StoreOutput(CMidiFile::ChannelFileName(m_trackNumber, channel)))
        return false;
    m_file->AddEntry(m_trackNumber, channel);
    return true;
}

bool CMidiTrack::WriteClipFile(int channel, int firstNote, int lastNote)
{
    const QString name = QStringLiteral("rtclip.mid");
    if (WriteClipData(channel, firstNote, lastNote) && StoreOutput(name))
        return true;
    // A clip from before must not be played or sent in place of this one.
    m_file->RemoveTempFile(name);
    return false;
}

bool CMidiTrack::WriteChannelData(int channel)
{
    return WriteOutput([&] { return WriteChannelTrack(channel); });
}

bool CMidiTrack::WriteClipData(int channel, int firstNote, int lastNote)
{
    return WriteOutput([&] { return WriteClipTrack(channel, firstNote, lastNote); });
}

int CMidiTrack::GetNoteCount() const
{
    return m_file->GetCurEntryNoteCount();
}

template <typename WriteTrack>
bool CMidiTrack::WriteOutput(WriteTrack writeTrack)
{
    // Only a file that was read whole is split: a refused file writes
    // nothing.
    if (!m_file->IsLoaded())
        return false;
    SetReadPosition(0);
    if (!AllocateOutput(2 * static_cast<qint64>(GetInputSize())))
        return false;
    // The header: the source's chunk id and division, format 0, one track.
    // Its length is always 6, the fields written, whatever the source's
    // header held beyond them.
    // Then the track chunk, its length filled in when its events are in.
    bool ok = CopyInput(0, 4) && WriteBigEndian(6, 4) && WriteBigEndian(0, 2) && WriteBigEndian(1, 2) &&
              CopyInput(12, 2) && WriteString("MTrk");
    const int lengthAt = GetOutputLength();
    ok = ok && !m_events.empty() && WriteBigEndian(0, 4) && writeTrack();
    if (ok)
        PatchBigEndian32(lengthAt, static_cast<uint32_t>(GetOutputLength() - lengthAt - 4));
    else
        ClearOutput(); // a file that did not fit leaves nothing to be saved
    return ok;
}

bool CMidiTrack::WriteChannelTrack(int channel)
{
    ChannelWriter writer(channel);
    for (size_t i = 0; i < m_events.size(); ++i) {
        const CMidiEvent e(m_events[i]);
        if (e.GetChannel() >= 0 && e.GetChannel() != channel)
            writer.leaveOut(e);
        else if (!writer.write(e, i + 1 == m_events.size()))
            return false;
    }
    return true;
}

bool CMidiTrack::WriteClipTrack(int channel, int firstNote, int lastNote)
{
    ChannelWriter writer(channel);
    int noteIndex = -1;
    for (size_t i = 0; i + 1 < m_events.size(); ++i) {
        const CMidiEvent e(m_events[i]);
        const int eventChannel = e.GetChannel();
        bool ok = true;
        if (eventChannel < 0) {
            ok = writer.write(e, false);
        } else if (eventChannel != channel) {
            writer.leaveOut(e);
        } else {
            // k: the index of the channel's next note-on; the events before
            // note firstNote - 1 has ended are left out.
            const int k = noteIndex + 1;
            if (e.IsNoteOn())
                noteIndex = k;
            if (k < firstNote)
                writer.leaveOut(e);
            else
                ok = writer.write(e, false);
        }
        if (!ok)
            return false;
        if (noteIndex == lastNote)
            break;
    }
    // 239 ticks later all notes off (controller 123) on channel 0, then the
    // track's own end with its own delta.
    static const uint8_t allNotesOff[] = {0x81, 0x6F, 0xB0, 0x7B, 0x00};
    for (uint8_t b : allNotesOff) {
        if (!WriteByte(b))
            return false;
    }
    return CMidiEvent(m_events.back()).Write(0);
}

bool CMidiTrack::StoreOutput(const QString& name)
{
    const std::optional<QString> folder = m_file->GetTempFolder();
    if (!folder)
        return false;
    QFile file(*folder + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = GetOutputLength();
    bool ok = file.write(reinterpret_cast<const char*>(OutputData()), size) == size;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok)
        file.remove();
    return ok;
}
