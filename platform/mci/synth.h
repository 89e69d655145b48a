#pragma once
// FluidSynth synthesizers with the General MIDI sound font loaded. Loading
// the font takes a noticeable time, so a synthesizer that finished a play is
// kept for the next one.

#include <QString>

#include <fluidsynth.h>

#include <memory>

namespace mci::detail {

// The sound font in use (see mci.h for where it is looked for).
QString soundFontPath();
void setSoundFontOverride(const QString& path);
// The file is there and is a sound font.
bool soundFontUsable();

class Synth {
public:
    ~Synth();
    fluid_settings_t* settings() const { return m_settings; }
    fluid_synth_t* synth() const { return m_synth; }

private:
    friend std::unique_ptr<Synth> takeSynth();
    friend void returnSynth(std::unique_ptr<Synth>);
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    QString m_font;
};

// A ready synthesizer (a kept one, silenced and reset, or a new one); null
// when the sound font cannot be loaded.
std::unique_ptr<Synth> takeSynth();
void returnSynth(std::unique_ptr<Synth> synth);

} // namespace mci::detail
