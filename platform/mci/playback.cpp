#include "platform/mci/playback.h"

#include "platform/mci/synth.h"
#include "platform/mci/wav_writer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace mci::detail {

namespace {

constexpr qint64 kRate = WavWriter::kSampleRate;

// Of a stretch where nothing sounds, a rendering keeps this much; the rest
// needs no samples (a pause of days would otherwise fill the disk).
constexpr qint64 kKeptSilenceFrames = 10 * kRate;

// Times are below kMaxLengthUs (the reader refuses longer files), so that
// the product stays far below the 64-bit limit.
qint64 frameOf(qint64 us)
{
    static_assert(kMaxLengthUs < std::numeric_limits<qint64>::max() / kRate);
    return (std::clamp<qint64>(us, 0, kMaxLengthUs) * kRate + 500000) / 1000000;
}

std::atomic<qint64> g_limitFrames{kDefaultRenderLimitMs * kRate / 1000};

// A block that is silence once written at 16 bits.
bool silent(const float* left, const float* right, int frames)
{
    constexpr float kHalfStep = 0.5f / 32767.0f;
    for (int i = 0; i < frames; ++i)
        if (std::abs(left[i]) >= kHalfStep || std::abs(right[i]) >= kHalfStep)
            return false;
    return true;
}

void send(fluid_synth_t* synth, const Sequence& seq, const SequenceEvent& e)
{
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, e.data1); break;
    case 0x90:
        if (e.data2 == 0)
            fluid_synth_noteoff(synth, channel, e.data1);
        else
            fluid_synth_noteon(synth, channel, e.data1, e.data2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth, channel, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, e.data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, channel, e.data1 | (e.data2 << 7)); break;
    case 0xF0:
        fluid_synth_sysex(synth, seq.sysexOf(e).data(), static_cast<int>(seq.sysexOf(e).size()), nullptr, nullptr,
                          nullptr, 0);
        break;
    default: break;
    }
}

} // namespace

struct Playback::Impl {
    const Sequence& seq;
    std::unique_ptr<Synth> synth;
    Finished finished;
    size_t next = 0;
    std::atomic<qint64> frame{0};
    qint64 endFrame = 0;
    std::atomic<bool> stop{false};
    bool ended = false;
    fluid_audio_driver_t* driver = nullptr;
    std::thread worker;
    QString wavPath;
    qint64 limitFrames = renderLimitFrames();
    std::atomic<bool> tooLong{false};
    // A file rendering that stands in for a missing sound device keeps the
    // played time: it ends when the music would have ended, and a stop
    // before then ends it at once.
    bool paced = false;
    std::mutex pauseMutex;
    std::condition_variable pause;

    Impl(const Sequence& s) : seq(s) {}

    // From `fromFrame` on: what the events before it set up (programs,
    // controllers, bends, exclusive messages) is sent first, their notes
    // are not.
    void prime(qint64 fromFrame)
    {
        frame = fromFrame;
        while (next < seq.events.size() && frameOf(seq.events[next].timeUs) < fromFrame) {
            const SequenceEvent& e = seq.events[next++];
            const int type = e.status & 0xF0;
            if (type != 0x80 && type != 0x90)
                send(synth->synth(), seq, e);
        }
    }

    // Fills `frames` frames (both buffers zeroed by the caller) up to the
    // end frame; returns how many of them belong to the play.
    int render(float* left, float* right, int frames)
    {
        int done = 0;
        qint64 now = frame;
        while (done < frames && now < endFrame) {
            while (next < seq.events.size() && frameOf(seq.events[next].timeUs) <= now)
                send(synth->synth(), seq, seq.events[next++]);
            const int chunk = static_cast<int>(std::min<qint64>({64, frames - done, endFrame - now}));
            float* out[2] = {left + done, right + done};
            // Reverb and chorus are mixed into the same two channels.
            float* fx[4] = {left + done, right + done, left + done, right + done};
            fluid_synth_process(synth->synth(), chunk, 4, fx, 2, out);
            done += chunk;
            now += chunk;
        }
        frame = now;
        return done;
    }

    // Waits until `atFrame` of the play is due on the clock; false when the
    // play was stopped meanwhile.
    bool waitFor(std::chrono::steady_clock::time_point started, qint64 firstFrame, qint64 atFrame)
    {
        if (!paced)
            return !stop;
        const auto due = started + std::chrono::microseconds((atFrame - firstFrame) * 1000000 / kRate);
        std::unique_lock lock(pauseMutex);
        pause.wait_until(lock, due, [this] { return stop.load(); });
        return !stop;
    }

    // The frame of the next event, or the end frame when none comes before.
    qint64 nextEventFrame() const
    {
        return next < seq.events.size() ? std::min(frameOf(seq.events[next].timeUs), endFrame) : endFrame;
    }

    // What is heard goes into the file: where nothing sounds (no voice, and
    // the reverb has died away), the rendering keeps at most
    // kKeptSilenceFrames and goes on at the next event, and it ends when no
    // event is left. More than `limitFrames` of sound fail the play.
    void renderToFile()
    {
        WavWriter wav;
        bool ok = wav.open(wavPath);
        std::vector<float> left(1024), right(1024);
        qint64 silence = 0;
        const auto started = std::chrono::steady_clock::now();
        const qint64 firstFrame = frame;
        while (ok && waitFor(started, firstFrame, frame) && frame < endFrame) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            const int n = render(left.data(), right.data(), 1024);
            const bool quiet =
                fluid_synth_get_active_voice_count(synth->synth()) == 0 && silent(left.data(), right.data(), n);
            silence = quiet ? silence + n : 0;
            if (quiet && (silence >= kKeptSilenceFrames || nextEventFrame() == endFrame)) {
                frame = nextEventFrame();
                silence = 0;
            }
            if (wav.frames() + n > limitFrames) {
                tooLong = true;
                ok = false;
                break;
            }
            ok = wav.append(left.data(), right.data(), n);
        }
        ok = wav.finish() && ok;
        // No half rendering is left behind.
        if (!ok)
            QFile::remove(wavPath);
        if (ok && !stop)
            waitFor(started, firstFrame, endFrame);
        if (!stop)
            finished(ok);
    }

    static int audioCallback(void* data, int len, int, float*[], int nout, float* out[])
    {
        auto* self = static_cast<Impl*>(data);
        if (nout < 2 || self->stop || self->ended)
            return FLUID_OK;
        self->render(out[0], out[1], len);
        if (self->frame >= self->endFrame) {
            self->ended = true;
            self->finished(true);
        }
        return FLUID_OK;
    }

    // The sound card: PulseAudio (also PipeWire's), then ALSA where the
    // machine has sound devices at all.
    bool openDriver()
    {
        const char* drivers[] = {"pulseaudio", "alsa"};
        for (const char* name : drivers) {
            if (qstrcmp(name, "alsa") == 0 && !QFileInfo::exists(QStringLiteral("/dev/snd")))
                continue;
            fluid_settings_setstr(synth->settings(), "audio.driver", name);
            driver = new_fluid_audio_driver2(synth->settings(), audioCallback, this);
            if (driver)
                return true;
        }
        return false;
    }
};

Playback::Playback(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<Playback> Playback::start(const Sequence& sequence, qint64 fromUs, qint64 toUs, Output output,
                                          const QString& wavPath, Finished finished, MCIERROR& error)
{
    auto impl = std::make_unique<Impl>(sequence);
    impl->synth = takeSynth();
    if (!impl->synth) {
        error = MCIERR_NO_SOUNDFONT;
        return nullptr;
    }
    impl->finished = std::move(finished);
    impl->endFrame = frameOf(toUs);
    impl->prime(frameOf(fromUs));
    if (output != Output::File && impl->openDriver())
        return std::unique_ptr<Playback>(new Playback(std::move(impl)));
    if (output == Output::Device || wavPath.isEmpty()) {
        returnSynth(std::move(impl->synth));
        error = MCIERR_OUTPUT_FAILED;
        return nullptr;
    }
    impl->wavPath = wavPath;
    impl->paced = output == Output::Auto;
    Impl* raw = impl.get();
    impl->worker = std::thread([raw] { raw->renderToFile(); });
    return std::unique_ptr<Playback>(new Playback(std::move(impl)));
}

Playback::~Playback()
{
    {
        std::lock_guard lock(m_impl->pauseMutex);
        m_impl->stop = true;
    }
    m_impl->pause.notify_all();
    if (m_impl->driver)
        delete_fluid_audio_driver(m_impl->driver);
    if (m_impl->worker.joinable())
        m_impl->worker.join();
    returnSynth(std::move(m_impl->synth));
}

qint64 Playback::positionUs() const
{
    return m_impl->frame * 1000000 / kRate;
}

bool Playback::toFile() const
{
    return !m_impl->wavPath.isEmpty();
}

bool Playback::tooLong() const
{
    return m_impl->tooLong;
}

qint64 renderLimitFrames()
{
    return g_limitFrames;
}

void setRenderLimitMs(qint64 ms)
{
    // The WAV header counts bytes in 32 bits.
    constexpr qint64 kMostFrames = (0xFFFFFFFFLL - 36) / 4;
    g_limitFrames = std::min(std::clamp<qint64>(ms, 0, kMaxLengthUs / 1000) * kRate / 1000, kMostFrames);
}

} // namespace mci::detail
