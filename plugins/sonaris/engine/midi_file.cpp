#include "plugins/sonaris/engine/midi_file.h"

#include "platform/system/paths.h"
#include "platform/system/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Far above any melody's file. The output buffers take twice the input and
// the events up to sixteen times, so a hostile file stays bounded.
constexpr qint64 kMaxInputSize = 16 * 1024 * 1024;
const QString kClipName = QStringLiteral("rtclip.mid");
} // namespace

CMidiFile::CMidiFile() = default;

CMidiFile::~CMidiFile()
{
    Reset();
    // The folder goes with the member, with whatever a failed removal left.
}

int CMidiFile::LoadFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    Reset();
    // A device or a pipe is no melody (reading /dev/zero would never end, a
    // pipe without a writer never start); at most the limit is read.
    QByteArray bytes;
    switch (platform::readRegularFile(path, kMaxInputSize, &bytes)) {
    case platform::ReadStatus::Ok: break;
    case platform::ReadStatus::NotFound:
    case platform::ReadStatus::NotRegular:
    case platform::ReadStatus::Failed: return -1;
    case platform::ReadStatus::TooLarge: LogError("create buffer failed!"); return 0;
    }
    if (bytes.isEmpty())
        return 0;
    if (!SetInput(bytes.constData(), bytes.size())) {
        LogError("create buffer failed!");
        return 0;
    }
    return ReadInput();
}

int CMidiFile::LoadData(const QByteArray& bytes)
{
    Reset();
    if (bytes.isEmpty())
        return 0;
    if (bytes.size() > kMaxInputSize || !SetInput(bytes.constData(), bytes.size())) {
        LogError("create buffer failed!");
        return 0;
    }
    return ReadInput();
}

int CMidiFile::ReadInput()
{
    const int result = ReadHeaderAndTracks();
    if (result != 1)
        LogError("Error in");
    LogValue("Tracks loaded", static_cast<qint64>(m_tracks.size()));
    m_loaded = result == 1;
    m_inputGeneration = GetInputGeneration();
    return result;
}

int CMidiFile::ReadHeaderAndTracks()
{
    SetReadPosition(0);
    if (ReadString(4) != "MThd") {
        LogError("wrong chunk type!");
        return 0;
    }
    const uint32_t headerLength = ReadBigEndian(4);
    // Format, track count and division take six bytes; a shorter header
    // would have them read from the first track.
    if (headerLength < 6) {
        LogError("header length below 6!");
        return 0;
    }
    if (GetInputSize() < static_cast<qint64>(headerLength) + 20) {
        LogError("too small, data missing!");
        return 0;
    }
    m_headerLength = static_cast<int>(headerLength);
    m_format = static_cast<int>(ReadBigEndian(2));
    LogValue("Format", m_format);
    if (m_format != 0 && m_format != 1) {
        LogError("not format 0 or 1!");
        return 0;
    }
    m_numberOfTracks = static_cast<int>(ReadBigEndian(2));
    LogValue("NumberOfTracks", m_numberOfTracks);
    if (m_numberOfTracks < 1 || m_numberOfTracks > 1000) {
        LogError("less than 1 or more than 1000 tracks!");
        return 0;
    }
    if (ReadByte(false) & 0x80) {
        LogError("division time code based is not supported!");
        return 0;
    }
    const int high = ReadByte(true) & 0x7F;
    m_ticksPerQuarter = (high << 8) + ReadByte(true);
    LogValue("TicksPerQuarter", m_ticksPerQuarter);

    SetReadPosition(m_headerLength + 8);
    int channelsWithNotes = 0;
    for (int number = 0; number < m_numberOfTracks; ++number) {
        LogValue("Track no.", number);
        auto track = std::make_unique<CMidiTrack>(number, this);
        if (!track->Read(channelsWithNotes))
            return 0;
        m_tracks.push_back(std::move(track));
    }
    if (GetReadPosition() != GetInputSize()) {
        LogError("more data after last track");
        return 0;
    }
    return 1;
}

bool CMidiFile::WriteChannelFiles()
{
    if (!IsLoaded())
        return false;
    for (const auto& track : m_tracks) {
        if (!track->WriteChannelFiles())
            return false;
    }
    return true;
}

void CMidiFile::GetEntry(int index, int& track, int& channel) const
{
    if (index < 0 || index >= GetEntryCount())
        return;
    track = m_entryTracks[index];
    channel = m_entryChannels[index];
}

QString CMidiFile::GetEntryFileName(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return {};
    const std::optional<QString> folder = GetTempFolder();
    return folder ? *folder + ChannelFileName(m_entryTracks[index], m_entryChannels[index]) : QString();
}

CMidiTrack* CMidiFile::GetEntryTrack(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    for (const auto& track : m_tracks) {
        if (track->GetTrackNumber() == m_entryTracks[index])
            return track.get();
    }
    return nullptr;
}

int CMidiFile::GetCurEntryNoteCount() const
{
    if (m_curEntry < 0 || m_curEntry >= static_cast<int>(m_noteCounts.size()))
        return 0;
    return m_noteCounts[m_curEntry];
}

std::optional<QString> CMidiFile::GetTempFolder() const
{
    return m_temp.path();
}

// An empty output gives an empty file; the folder must be there already.
bool CMidiFile::SaveOutput(const QString& path)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return false;
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        return false;
    return platform::writeFileAtomically(path, GetOutput(), nullptr, platform::AtLink::Follow);
}

void CMidiFile::Reset()
{
    ClearInput();
    ClearOutput();
    // On this system a file can be removed while a player still has it
    // open, so there is no waiting and trying again; what cannot be removed
    // goes with the folder.
    for (int i = 0; i < GetEntryCount(); ++i)
        QFile::remove(GetEntryFileName(i));
    RemoveTempFile(kClipName);
    m_tracks.clear();
    m_entryTracks.clear();
    m_entryChannels.clear();
    m_noteCounts.clear();
    m_loaded = false;
}

void CMidiFile::AddEntry(int track, int channel)
{
    m_entryTracks.push_back(track);
    m_entryChannels.push_back(channel);
}

QString CMidiFile::ChannelFileName(int track, int channel)
{
    return QString::asprintf("rt%03d.%1x.mid", track, channel);
}

void CMidiFile::RemoveTempFile(const QString& name)
{
    if (!m_temp.made())
        return;
    if (const std::optional<QString> folder = GetTempFolder())
        QFile::remove(*folder + name);
}
