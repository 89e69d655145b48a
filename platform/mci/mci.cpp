#include "platform/mci/mci.h"

#include "platform/mci/playback.h"
#include "platform/mci/sequence.h"
#include "platform/mci/synth.h"
#include "platform/system/private_folder.h"
#include "platform/system/regular_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

// The device's own warnings, apart from the toolkit's notes.
Q_LOGGING_CATEGORY(mciLog, "corvina.mci")

namespace mci {

namespace {

// Larger files are no melodies; the limit keeps a hostile file from taking
// the memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Made by each play on the thread that sent it, and hands the end of the
// play to the callback there.
class Notifier : public QObject {};

// A notifier goes with the ends left in its queue: at once on its own
// thread or one that has ended, else by its thread's event loop.
void dispose(std::unique_ptr<Notifier> notifier)
{
    if (!notifier)
        return;
    QThread* thread = notifier->thread();
    if (thread == QThread::currentThread() || thread->isFinished())
        notifier.reset();
    else
        notifier.release()->deleteLater();
}

struct Device {
    MCIDEVICEID id = 0;
    Sequence sequence;
    qint64 positionUs = 0;
    QString wavPath;
    // Raised by every play, stop and close: an end notification of an
    // earlier play finds another number and is dropped.
    quint64 generation = 0;
    QPointer<QObject> callback;
    // Why the last play ended early; 0 when it did not.
    MCIERROR playError = 0;
    std::unique_ptr<Notifier> notifier;
    // Last, so that it ends (and its thread with it) before the notifier
    // and the sequence go.
    std::unique_ptr<detail::Playback> play;

    qint64 position() const { return play ? play->positionUs() : positionUs; }
    void endPlay()
    {
        ++generation;
        if (play) {
            positionUs = play->positionUs();
            play.reset();
        }
    }
};

struct State {
    std::recursive_mutex mutex;
    // Before the devices, so that their renderings end before it goes.
    platform::PrivateFolder folder{QStringLiteral("corvina-mci")};
    std::map<MCIDEVICEID, std::unique_ptr<Device>> devices;
    MCIDEVICEID nextId = 1;
    Output output = Output::Auto;
    std::vector<CommandRecord> log;
};

State& state()
{
    static State s;
    return s;
}

Device* find(MCIDEVICEID id)
{
    auto& devices = state().devices;
    const auto it = devices.find(id);
    return it == devices.end() ? nullptr : it->second.get();
}

// The private folder of the WAV renderings, made when first needed; made
// again when it went under the layer (its temporary root went), as renders
// into it would fail. The folders of processes that died go as it is made.
std::optional<QString> renderFolder()
{
    return state().folder.path();
}

Output outputInUse()
{
    const Output set = state().output;
    if (set != Output::Auto)
        return set;
    const QString env = qEnvironmentVariable("CORVINA_MCI_OUTPUT").toLower();
    if (env == u"file")
        return Output::File;
    if (env == u"device")
        return Output::Device;
    return Output::Auto;
}

void removeFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

void record(MCIDEVICEID device, uint32_t command, uint32_t flags)
{
    state().log.push_back({device, command, flags});
}

MCIERROR open(uint32_t flags, OpenParms& parms)
{
    if (!(flags & MCI_OPEN_TYPE) || !(flags & MCI_OPEN_ELEMENT))
        return MCIERR_MISSING_PARAMETER;
    if (parms.deviceType.compare(QStringLiteral("sequencer"), Qt::CaseInsensitive) != 0)
        return MCIERR_INVALID_DEVICE_NAME;
    if (!detail::soundFontUsable())
        return MCIERR_NO_SOUNDFONT;
    QByteArray bytes;
    switch (platform::readRegularFile(parms.elementName, kMaxFileSize, &bytes)) {
    case platform::ReadStatus::Ok: break;
    case platform::ReadStatus::NotFound:
    case platform::ReadStatus::Failed: return MCIERR_FILE_NOT_FOUND;
    case platform::ReadStatus::NotRegular:
    case platform::ReadStatus::TooLarge: return MCIERR_INVALID_FILE;
    }
    auto device = std::make_unique<Device>();
    if (!readSequence(bytes, device->sequence, nullptr))
        return MCIERR_INVALID_FILE;
    device->id = state().nextId++;
    parms.deviceId = device->id;
    state().devices[device->id] = std::move(device);
    return 0;
}

MCIERROR set(Device&, uint32_t flags, const SetParms& parms)
{
    if (!(flags & MCI_SET_TIME_FORMAT))
        return MCIERR_MISSING_PARAMETER;
    return parms.timeFormat == MCI_FORMAT_MILLISECONDS ? 0 : MCIERR_BAD_TIME_FORMAT;
}

// Runs on the notifier's thread (the one that sent the play): hands a
// finished play's end to the callback unless the play was stopped, replaced
// or closed meanwhile.
void deliver(MCIDEVICEID id, quint64 generation, bool ok)
{
    QPointer<QObject> target;
    {
        std::lock_guard lock(state().mutex);
        Device* device = find(id);
        if (!device || device->generation != generation)
            return;
        if (!ok && device->play && device->play->tooLong()) {
            device->playError = MCIERR_RENDER_TOO_LONG;
            QString text;
            getErrorString(MCIERR_RENDER_TOO_LONG, text, 512);
            qCWarning(mciLog, "%s", qPrintable(text));
        }
        target = device->callback;
    }
    if (target) {
        NotifyEvent event(ok ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE, id);
        QCoreApplication::sendEvent(target, &event);
    }
}

MCIERROR play(Device& device, uint32_t flags, const PlayParms& parms)
{
    const qint64 lengthMs = device.sequence.lengthMs();
    const qint64 fromMs = (flags & MCI_FROM) ? qint64(parms.from) : device.position() / 1000;
    const qint64 toMs = (flags & MCI_TO) ? qint64(parms.to) : lengthMs;
    if (fromMs > lengthMs || toMs > lengthMs || fromMs > toMs)
        return MCIERR_OUTOFRANGE;
    device.endPlay();
    device.playError = 0;
    // Ends at the exact length when played to the end.
    const qint64 fromUs = std::min(fromMs * 1000, device.sequence.lengthUs);
    const qint64 toUs = (flags & MCI_TO) ? std::min(toMs * 1000, device.sequence.lengthUs)
                                         : device.sequence.lengthUs;
    device.callback = (flags & MCI_NOTIFY) ? parms.callback : nullptr;
    removeFile(device.wavPath);
    const std::optional<QString> folder = renderFolder();
    device.wavPath = folder ? *folder + QStringLiteral("play-%1.wav").arg(device.id) : QString();
    const MCIDEVICEID id = device.id;
    const quint64 generation = device.generation;
    // The previous play ended above: its notifier gets nothing more.
    dispose(std::move(device.notifier));
    device.notifier = std::make_unique<Notifier>();
    Notifier* notifier = device.notifier.get();
    MCIERROR error = 0;
    device.play = detail::Playback::start(
        device.sequence, fromUs, toUs, outputInUse(), device.wavPath,
        [id, generation, notifier](bool ok) {
            QMetaObject::invokeMethod(notifier, [id, generation, ok] { deliver(id, generation, ok); },
                                      Qt::QueuedConnection);
        },
        error);
    if (!device.play)
        return error;
    if (!device.play->toFile()) {
        removeFile(device.wavPath);
        device.wavPath.clear();
    }
    return 0;
}

MCIERROR status(const Device& device, uint32_t flags, StatusParms& parms)
{
    if (!(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_PARAMETER;
    switch (parms.item) {
    case MCI_STATUS_LENGTH: parms.returnValue = static_cast<uint32_t>(device.sequence.lengthMs()); return 0;
    case MCI_STATUS_POSITION: parms.returnValue = static_cast<uint32_t>((device.position() + 500) / 1000); return 0;
    case MCI_STATUS_NUMBER_OF_TRACKS: parms.returnValue = static_cast<uint32_t>(device.sequence.trackCount); return 0;
    case MCI_STATUS_CURRENT_TRACK: parms.returnValue = 1; return 0;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

void close(MCIDEVICEID id)
{
    auto& devices = state().devices;
    const auto it = devices.find(id);
    Device& device = *it->second;
    device.endPlay();
    removeFile(device.wavPath);
    dispose(std::move(device.notifier));
    devices.erase(it);
}

} // namespace

MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, OpenParms& parms)
{
    std::lock_guard lock(state().mutex);
    record(device, command, flags);
    return command == MCI_OPEN ? open(flags, parms) : MCIERR_UNRECOGNIZED_COMMAND;
}

namespace {

// The common part of the commands on an open device: logged, a command
// that does not go with its parameters refused, the device looked up.
template <typename Run>
MCIERROR onDevice(MCIDEVICEID device, uint32_t command, uint32_t flags, bool known, Run run)
{
    std::lock_guard lock(state().mutex);
    record(device, command, flags);
    if (!known)
        return MCIERR_UNRECOGNIZED_COMMAND;
    Device* d = find(device);
    return d ? run(*d) : MCIERR_INVALID_DEVICE_ID;
}

} // namespace

MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, SetParms& parms)
{
    return onDevice(device, command, flags, command == MCI_SET, [&](Device& d) { return set(d, flags, parms); });
}

MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, PlayParms& parms)
{
    return onDevice(device, command, flags, command == MCI_PLAY, [&](Device& d) { return play(d, flags, parms); });
}

MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, StatusParms& parms)
{
    return onDevice(device, command, flags, command == MCI_STATUS,
                    [&](Device& d) { return status(d, flags, parms); });
}

MCIERROR sendCommand(MCIDEVICEID device, uint32_t command, uint32_t flags, GenericParms&)
{
    return onDevice(device, command, flags, command == MCI_STOP || command == MCI_CLOSE, [&](Device& d) {
        if (command == MCI_STOP)
            d.endPlay();
        else
            close(d.id);
        return MCIERROR(0);
    });
}

bool getErrorString(MCIERROR error, QString& text, int bufferSize)
{
    bool known = true;
    switch (error) {
    case 0: text = QStringLiteral("The command succeeded."); break;
    case MCIERR_INVALID_DEVICE_ID: text = QStringLiteral("No device with this id is open."); break;
    case MCIERR_UNRECOGNIZED_COMMAND: text = QStringLiteral("The sequencer does not know this command."); break;
    case MCIERR_MISSING_PARAMETER: text = QStringLiteral("The command lacks a parameter it needs."); break;
    case MCIERR_INVALID_DEVICE_NAME: text = QStringLiteral("The only device type here is \"sequencer\"."); break;
    case MCIERR_FILE_NOT_FOUND: text = QStringLiteral("The file cannot be found or read."); break;
    case MCIERR_INVALID_FILE: text = QStringLiteral("The file is no Standard MIDI file the sequencer can play."); break;
    case MCIERR_BAD_TIME_FORMAT: text = QStringLiteral("The sequencer keeps time in milliseconds only."); break;
    case MCIERR_OUTOFRANGE: text = QStringLiteral("The position lies outside the file."); break;
    case MCIERR_UNSUPPORTED_FUNCTION: text = QStringLiteral("The sequencer cannot do this."); break;
    case MCIERR_NO_SOUNDFONT:
        text = QStringLiteral("No General MIDI sound font at %1 (package timgm6mb-soundfont).")
                   .arg(detail::soundFontPath());
        break;
    case MCIERR_OUTPUT_FAILED: text = QStringLiteral("No sound device can be opened and no file written."); break;
    case MCIERR_RENDER_TOO_LONG:
        text = QStringLiteral("The play holds more than %1 minutes of sound, more than a rendering into a file may "
                              "hold; it was stopped and its file removed.")
                   .arg(detail::renderLimitFrames() / (60 * 44100.0), 0, 'g', 3);
        break;
    default:
        text = QStringLiteral("Unknown sequencer error %1.").arg(error);
        known = false;
    }
    if (bufferSize <= 0)
        text.clear();
    else
        text.truncate(bufferSize - 1);
    return known;
}

QEvent::Type NotifyEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void setOutput(Output output)
{
    std::lock_guard lock(state().mutex);
    state().output = output;
}

void setSoundFontPath(const QString& path)
{
    detail::setSoundFontOverride(path);
}

QString soundFontPath()
{
    return detail::soundFontPath();
}

void reset()
{
    std::lock_guard lock(state().mutex);
    while (!state().devices.empty())
        close(state().devices.begin()->first);
    state().output = Output::Auto;
    state().log.clear();
    // The renderings' folder is made afresh, under the temporary folder then named.
    state().folder.giveUp();
    detail::setRenderLimitMs(detail::kDefaultRenderLimitMs);
    detail::setSoundFontOverride(QString());
}

int openDeviceCount()
{
    std::lock_guard lock(state().mutex);
    return static_cast<int>(state().devices.size());
}

void setRenderLimitMs(qint64 ms)
{
    detail::setRenderLimitMs(ms);
}

MCIERROR playError(MCIDEVICEID device)
{
    std::lock_guard lock(state().mutex);
    const Device* d = find(device);
    return d ? d->playError : MCIERR_INVALID_DEVICE_ID;
}

QString renderFile(MCIDEVICEID device)
{
    std::lock_guard lock(state().mutex);
    const Device* d = find(device);
    return d ? d->wavPath : QString();
}

const std::vector<CommandRecord>& commandLog()
{
    return state().log;
}

} // namespace mci
