#pragma once
// A 16-bit stereo PCM WAV file written block by block; the sizes in its
// header are filled in at the end.

#include <QFile>
#include <QString>

namespace mci {

class WavWriter {
public:
    static constexpr int kSampleRate = 44100;

    bool open(const QString& path);
    // Appends `frames` frames from the two channels (samples from -1 to 1,
    // clipped beyond).
    bool append(const float* left, const float* right, int frames);
    // Fills in the sizes and closes; false when any write failed.
    bool finish();
    qint64 frames() const { return m_frames; }

private:
    QFile m_file;
    qint64 m_frames = 0;
    bool m_ok = false;
};

} // namespace mci
