#pragma once
// One play of a sequence from a start to an end time: on a sound card
// through FluidSynth's audio driver, or into a WAV file on a thread of its
// own: as fast as the synthesizer goes when a file was asked for, in the
// played time when the file stands in for a missing sound device.

#include "platform/mci/mci.h"
#include "platform/mci/sequence.h"

#include <atomic>
#include <functional>
#include <memory>

namespace mci::detail {

class Playback {
public:
    // Called once, from the rendering thread, when the end time is reached
    // (true) or the file could not be written (false); not after a stop.
    using Finished = std::function<void(bool ok)>;

    // Starts playing `sequence` (which must outlive the play) from `fromUs`
    // to `toUs`; `wavPath` is where a file rendering goes. Null with `error`
    // set when it cannot start.
    static std::unique_ptr<Playback> start(const Sequence& sequence, qint64 fromUs, qint64 toUs, Output output,
                                           const QString& wavPath, Finished finished, MCIERROR& error);
    // Stops at once and waits for the rendering to end.
    ~Playback();

    qint64 positionUs() const;
    // True when the play went to a file.
    bool toFile() const;
    // True when a rendering to a file failed for holding more sound than
    // the limit (the file is then removed).
    bool tooLong() const;

    struct Impl;

private:
    explicit Playback(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The most sound one rendering to a file may hold: 16-bit stereo at
// 44.1 kHz, 10 minutes are about 106 MB.
inline constexpr qint64 kDefaultRenderLimitMs = 10 * 60 * 1000;
qint64 renderLimitFrames();
void setRenderLimitMs(qint64 ms);

} // namespace mci::detail
