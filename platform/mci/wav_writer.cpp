/*
 * Streams float stereo samples into a 16-bit PCM WAV file whose length is unknown until the end.
 * Opening writes a header for zero frames, appending converts samples and counts frames, and
 * finishing rewrites the header with that count. A failed write clears m_ok, which makes later
 * appends return false until the file is opened again.
 */
#include "platform/mci/wav_writer.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace mci {

namespace {

QByteArray header(qint64 frames)
{
    const quint32 dataBytes = static_cast<quint32>(frames * 4);
    QByteArray h(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, h.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, h.data() + at); };
    memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    put32(4, 36 + dataBytes);
    memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 2); // channels
    put32(24, WavWriter::kSampleRate);
    put32(28, WavWriter::kSampleRate * 4);
    put16(32, 4); // bytes a frame
    put16(34, 16);
    memcpy(h.data() + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

} // namespace

bool WavWriter::open(const QString& path)
{
    m_file.setFileName(path);
    m_frames = 0;
    m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) && m_file.write(header(0)) == 44;
    return m_ok;
}

bool WavWriter::append(const float* left, const float* right, int frames)
{
    if (!m_ok)
        return false;
    std::vector<qint16> samples(static_cast<size_t>(frames) * 2);
    auto toInt = [](float v) {
        // Clamping first keeps the product within -32767 to 32767, so the narrowing cannot
        // overflow.
        return static_cast<qint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    };
    for (int i = 0; i < frames; ++i) {
        samples[2 * i] = qToLittleEndian(toInt(left[i]));
        samples[2 * i + 1] = qToLittleEndian(toInt(right[i]));
    }
    const qint64 bytes = qint64(frames) * 4;
    m_ok = m_file.write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes;
    m_frames += frames;
    return m_ok;
}

bool WavWriter::finish()
{
    if (m_ok)
        m_ok = m_file.seek(0) && m_file.write(header(m_frames)) == 44;
    // Closing flushes buffered samples, which can still fail, so the error is read afterwards.
    m_file.close();
    return m_ok && m_file.error() == QFileDevice::NoError;
}

} // namespace mci
