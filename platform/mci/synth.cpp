#include "platform/mci/synth.h"

#include "platform/mci/wav_writer.h"

#include <QFileInfo>

#include <mutex>
#include <vector>

namespace mci::detail {

namespace {

std::mutex g_mutex;
QString g_override;
// Never destroyed: a device closed while the program ends gives its
// synthesizer back after other static objects are gone.
std::vector<std::unique_ptr<Synth>>& g_kept = *new std::vector<std::unique_ptr<Synth>>;

// FluidSynth writes its complaints to the error output; the layer reports
// failures through its own error codes instead.
void quietLog(int, const char*, void*) {}

void silenceFluidSynth()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, quietLog, nullptr);
    });
}

} // namespace

QString soundFontPath()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString env = qEnvironmentVariable("CORVINA_SOUNDFONT");
    if (!env.isEmpty())
        return env;
    const QString candidates[] = {QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
                                  QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2")};
    for (const QString& c : candidates) {
        if (QFileInfo(c).isFile())
            return c;
    }
    return candidates[0];
}

void setSoundFontOverride(const QString& path)
{
    std::lock_guard lock(g_mutex);
    g_override = path;
}

bool soundFontUsable()
{
    silenceFluidSynth();
    const QString path = soundFontPath();
    return QFileInfo(path).isFile() && fluid_is_soundfont(QFile::encodeName(path).constData());
}

Synth::~Synth()
{
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

std::unique_ptr<Synth> takeSynth()
{
    silenceFluidSynth();
    const QString font = soundFontPath();
    {
        std::lock_guard lock(g_mutex);
        while (!g_kept.empty()) {
            std::unique_ptr<Synth> s = std::move(g_kept.back());
            g_kept.pop_back();
            if (s->m_font == font)
                return s;
        }
    }
    auto s = std::make_unique<Synth>();
    s->m_font = font;
    s->m_settings = new_fluid_settings();
    if (!s->m_settings)
        return nullptr;
    fluid_settings_setnum(s->m_settings, "synth.sample-rate", WavWriter::kSampleRate);
    s->m_synth = new_fluid_synth(s->m_settings);
    if (!s->m_synth || fluid_synth_sfload(s->m_synth, QFile::encodeName(font).constData(), 1) == FLUID_FAILED)
        return nullptr;
    return s;
}

void returnSynth(std::unique_ptr<Synth> synth)
{
    if (!synth)
        return;
    fluid_synth_all_sounds_off(synth->m_synth, -1);
    fluid_synth_system_reset(synth->m_synth);
    // The reverb rings on for a while, and the synthesizer hands out the
    // rest of its last 64-frame block on the next call: rendering 0.6 s of
    // silence here (a few milliseconds of work) keeps both out of the next
    // play.
    std::vector<float> left(1024), right(1024);
    float* out[2] = {left.data(), right.data()};
    float* fx[4] = {left.data(), right.data(), left.data(), right.data()};
    for (int frames = 0; frames < WavWriter::kSampleRate * 6 / 10; frames += 1024)
        fluid_synth_process(synth->m_synth, 1024, 4, fx, 2, out);
    std::lock_guard lock(g_mutex);
    // One is enough for the usual single player; a second play at the same
    // time makes its own.
    if (g_kept.empty())
        g_kept.push_back(std::move(synth));
}

} // namespace mci::detail
