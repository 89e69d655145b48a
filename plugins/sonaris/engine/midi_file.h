#pragma once
// A Standard MIDI file (format 0 or 1) held in memory, split into one
// temporary format 0 file per track and channel that plays notes.
//
// The temporary files live in a folder of their own (mode 0700, unique per
// object) under the system's temporary folder, made when first needed:
// "rtTTT.C.mid" for track TTT, channel C (hexadecimal), and "rtclip.mid".
// Reset removes them; the folder goes with the object.

#include "plugins/sonaris/engine/midi_track.h"
#include "platform/system/private_folder.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CMidiFile : public CMidiBase {
public:
    CMidiFile();
    ~CMidiFile() override;
    CMidiFile(const CMidiFile&) = delete;
    CMidiFile& operator=(const CMidiFile&) = delete;

    // 1: read and passed every test; 0: no usable MIDI file (also an empty
    // path or an empty file); -1: it cannot be opened or read.
    int LoadFile(const QString& path);
    // The same tests on a file already in memory (never -1).
    int LoadData(const QByteArray& bytes);

    bool WriteChannelFiles();
    int GetEntryCount() const { return static_cast<int>(m_entryTracks.size()); }
    // Unchanged outputs for an index out of range.
    void GetEntry(int index, int& track, int& channel) const;
    // Empty when out of range or without a temporary folder.
    QString GetEntryFileName(int index) const;
    CMidiTrack* GetEntryTrack(int index) const;
    void SetCurEntry(int index) { m_curEntry = index; }
    int GetCurEntryNoteCount() const;
    // The temporary folder with its closing "/"; nothing when none can be
    // made (then no file of this object may be written or read anywhere).
    std::optional<QString> GetTempFolder() const;
    // Stores the file written last under `path`; false when nothing was
    // written or the file cannot be written.
    bool SaveOutput(const QString& path);
    // Clears the buffers, removes the temporary files and forgets the tracks
    // and entries; the current entry stays.
    void Reset();

    void AddNoteCount(int count) { m_noteCounts.push_back(count); }
    void AddEntry(int track, int channel);

    static QString ChannelFileName(int track, int channel);
    // Removes a temporary file when it exists.
    void RemoveTempFile(const QString& name);

    // The last read passed every test, and the class-wide input is still
    // the one it read (another file object's read or reset takes it).
    bool IsLoaded() const { return m_loaded && m_inputGeneration == GetInputGeneration(); }
    int GetFormat() const { return m_format; }
    int GetNumberOfTracks() const { return m_numberOfTracks; }
    int GetTicksPerQuarter() const { return m_ticksPerQuarter; }
    int GetHeaderLength() const { return m_headerLength; }
    const std::vector<std::unique_ptr<CMidiTrack>>& GetTracks() const { return m_tracks; }
    const std::vector<int>& GetNoteCounts() const { return m_noteCounts; }

private:
    int ReadInput();
    int ReadHeaderAndTracks();

    std::vector<std::unique_ptr<CMidiTrack>> m_tracks;
    int m_headerLength = 0;
    int m_format = 0;
    int m_numberOfTracks = 0;
    int m_ticksPerQuarter = 0;
    int m_curEntry = 0;
    std::vector<int> m_entryTracks;
    std::vector<int> m_entryChannels;
    std::vector<int> m_noteCounts;
    mutable platform::PrivateFolder m_temp{QStringLiteral("sonaris")};
    bool m_loaded = false;
    quint64 m_inputGeneration = 0;
};
