#pragma once
// One track chunk of a MIDI file: its events, the channels that play notes
// in it, and the writers of its single-channel files and clips.

#include "plugins/sonaris/engine/midi_event.h"

#include <array>
#include <vector>

class CMidiFile;

class CMidiTrack : public CMidiBase {
public:
    CMidiTrack(int trackNumber, CMidiFile* file) : m_trackNumber(trackNumber), m_file(file) {}

    // Reads the chunk at the read position; adds the number of channels with
    // notes to `channelsWithNotes` and their note counts to the file, also
    // for a track that fails.
    bool Read(int& channelsWithNotes);

    // Writes the file of every used channel, adding an entry to the file for
    // each; stops at the first failure.
    bool WriteChannelFiles();
    // The channel's notes as a format 0 file, "rtTTT.C.mid" in the temporary
    // folder; adds the entry (track, channel) on success.
    bool WriteChannelFile(int channel);
    // The channel's notes first to last (0-based among its note-ons, both
    // included) as "rtclip.mid" in the temporary folder.
    bool WriteClipFile(int channel, int firstNote, int lastNote);

    // The same files built in the output only (the file written last).
    bool WriteChannelData(int channel);
    bool WriteClipData(int channel, int firstNote, int lastNote);

    // The note count of the file's current entry.
    int GetNoteCount() const;
    CMidiFile* GetMidiFile() const { return m_file; }
    int GetTrackNumber() const { return m_trackNumber; }
    int GetChunkLength() const { return m_chunkLength; }
    bool IsChannelUsed(int channel) const { return channel >= 0 && channel < 16 && m_channelUsed[channel]; }
    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    CMidiEvent GetEvent(int index) const { return CMidiEvent(m_events[index]); }

private:
    bool WriteChannelTrack(int channel);
    bool WriteClipTrack(int channel, int firstNote, int lastNote);
    // Output = the file header and a track chunk whose events `writeTrack`
    // writes.
    template <typename WriteTrack>
    bool WriteOutput(WriteTrack writeTrack);
    bool StoreOutput(const QString& name);

    std::vector<CMidiEvent::Record> m_events;
    int m_chunkLength = 0;
    int m_trackNumber = 0;
    CMidiFile* m_file = nullptr;
    std::array<bool, 16> m_channelUsed{};
};
