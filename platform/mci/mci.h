#pragma once
// The MIDI sequencer device: open a Standard MIDI file, play it (or a part
// of it) with a notification at the end, stop, ask its status, close.
// Rendered by FluidSynth with a General MIDI sound font.
//
// Commands go through sendCommand with a command code, flags and the
// command's parameters, and give 0 or an error code whose text
// getErrorString gives. What this layer decides:
// - Only the device type "sequencer" (any case) and only time in
//   milliseconds (the default, and the one format MCI_SET takes).
// - Length: the time of the file's last event. Position: the time played,
//   kept after a stop or the end. Number of tracks: the file's track chunks.
//   Current track: 1 (a file plays as one piece).
// - A play without MCI_FROM starts at the current position; a play on a
//   playing device, a stop and a close end the running play without a
//   notification. Only a play that reaches its end notifies: the callback
//   object gets a NotifyEvent (MCI_NOTIFY_SUCCESSFUL, or MCI_NOTIFY_FAILURE
//   when the rendering failed) on the thread that sent the play, through its
//   event loop; none arrives once the device was stopped or closed.
// - Output: the sound card when one can be opened (PulseAudio, then ALSA);
//   otherwise, or when setOutput(File) or CORVINA_MCI_OUTPUT=file says so,
//   the play is rendered into a WAV file (16-bit stereo, 44100 Hz) in a
//   private temporary folder, removed when the device closes (and, should
//   the process die, by the next process that renders). Asked for, the file
//   is rendered as fast as FluidSynth can; standing in for a missing device,
//   the play keeps the played time (the position follows the clock and the
//   end comes when the music ends), as on a sound card. The file holds what
//   is heard: the played time, except that a stretch where nothing sounds
//   keeps at most 10 seconds and the rendering ends once nothing sounds and
//   no event is left. A rendering of more than 10 minutes of sound (about
//   106 MB) ends with MCI_NOTIFY_FAILURE, its file removed; playError gives
//   MCIERR_RENDER_TOO_LONG then.
// - A file plays for at most 2^32 - 1 milliseconds (its length is a 32-bit
//   status value); a longer one, and any file that is no regular file or is
//   larger than 16 MB, is refused by open with MCIERR_INVALID_FILE.
// - The sound font: setSoundFontPath, else $CORVINA_SOUNDFONT, else the
//   first installed of /usr/share/sounds/sf2/TimGM6mb.sf2 (Debian's
//   timgm6mb-soundfont) and /usr/share/sounds/sf2/default-GM.sf2. Without
//   one, open fails with MCIERR_NO_SOUNDFONT, whose text names the path.

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace mci {

using MCIDEVICEID = uint32_t;
using MCIERROR = uint32_t;

// Commands.
inline constexpr uint32_t MCI_OPEN = 0x0803;
inline constexpr uint32_t MCI_CLOSE = 0x0804;
inline constexpr uint32_t MCI_PLAY = 0x0806;
inline constexpr uint32_t MCI_STOP = 0x0808;
inline constexpr uint32_t MCI_SET = 0x080D;
inline constexpr uint32_t MCI_STATUS = 0x0814;

// Flags.
inline constexpr uint32_t MCI_NOTIFY = 0x1;
inline constexpr uint32_t MCI_FROM = 0x4;
inline constexpr uint32_t MCI_TO = 0x8;
inline constexpr uint32_t MCI_OPEN_ELEMENT = 0x0200;
inline constexpr uint32_t MCI_OPEN_TYPE = 0x2000;
inline constexpr uint32_t MCI_STATUS_ITEM = 0x0100;
inline constexpr uint32_t MCI_SET_TIME_FORMAT = 0x0400;

inline constexpr uint32_t MCI_FORMAT_MILLISECONDS = 0;

// Status items.
inline constexpr uint32_t MCI_STATUS_LENGTH = 1;
inline constexpr uint32_t MCI_STATUS_POSITION = 2;
inline constexpr uint32_t MCI_STATUS_NUMBER_OF_TRACKS = 3;
inline constexpr uint32_t MCI_STATUS_CURRENT_TRACK = 8;

// Notification codes.
inline constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr uint32_t MCI_NOTIFY_FAILURE = 8;

// Error codes (this layer's own numbers).
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 0x101;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 0x102;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = 0x103;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 0x104;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 0x105;
inline constexpr MCIERROR MCIERR_INVALID_FILE = 0x106;
inline constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 0x107;
inline constexpr MCIERROR MCIERR_OUTOFRANGE = 0x108;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 0x109;
inline constexpr MCIERROR MCIERR_NO_SOUNDFONT = 0x10A;
inline constexpr MCIERROR MCIERR_OUTPUT_FAILED = 0x10B;
inline constexpr MCIERROR MCIERR_RENDER_TOO_LONG = 0x10C;

// Parameters of the commands. `callback` receives the notification of a
// play sent with MCI_NOTIFY.
struct GenericParms {
    QObject* callback = nullptr;
};
struct OpenParms {
    QObject* callback = nullptr;
    MCIDEVICEID deviceId = 0;  // set by a successful open
    QString deviceType;
    QString elementName;       // the file
};
struct SetParms {
    QObject* callback = nullptr;
    uint32_t timeFormat = MCI_FORMAT_MILLISECONDS;
};
struct PlayParms {
    QObject* callback = nullptr;
    uint32_t from = 0;
    uint32_t to = 0;
};
struct StatusParms {
    QObject* callback = nullptr;
    uint32_t item = 0;
    uint32_t track = 0;
    uint32_t returnValue = 0;  // set by a successful status
};

// MCI_OPEN with OpenParms (device 0), MCI_SET with SetParms, MCI_PLAY with
// PlayParms, MCI_STATUS with StatusParms, MCI_STOP and MCI_CLOSE with
// GenericParms. Another command for the parameters given is
// MCIERR_UNRECOGNIZED_COMMAND.
MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, OpenParms& parms);
MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, SetParms& parms);
MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, PlayParms& parms);
MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, StatusParms& parms);
MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, GenericParms& parms);

// The text of an error, cut to fit a buffer of `bufferSize` characters with
// its closing zero; false (and a text saying so) for an unknown code.
bool getErrorString(MCIERROR error, QString& text, int bufferSize = 130);

// The end of a play, sent to the callback object.
class NotifyEvent : public QEvent {
public:
    NotifyEvent(uint32_t code, MCIDEVICEID device) : QEvent(eventType()), m_code(code), m_device(device) {}
    static QEvent::Type eventType();
    // MCI_NOTIFY_SUCCESSFUL or MCI_NOTIFY_FAILURE.
    uint32_t code() const { return m_code; }
    MCIDEVICEID device() const { return m_device; }

private:
    uint32_t m_code;
    MCIDEVICEID m_device;
};

// Settings of the layer; reset() puts them back and closes every device.
enum class Output { Auto, Device, File };
void setOutput(Output output);
void setSoundFontPath(const QString& path);
QString soundFontPath();
void reset();

// The most sound a rendering to a file may hold (10 minutes unless set).
void setRenderLimitMs(qint64 ms);

// What the tests look at.
int openDeviceCount();
// Why the device's last play ended early (MCIERR_RENDER_TOO_LONG), or 0.
MCIERROR playError(MCIDEVICEID device);
// The WAV file of the device's last play rendered to a file; empty when
// there is none.
QString renderFile(MCIDEVICEID device);
struct CommandRecord {
    MCIDEVICEID device;
    uint32_t command;
    uint32_t flags;
};
// Every command sent since the last reset().
const std::vector<CommandRecord>& commandLog();

} // namespace mci
