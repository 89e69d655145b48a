// Resizing with a tent filter: plain bilinear interpolation when a picture
// grows, and a tent as wide as the reduction when it shrinks, so that a
// photo reduced to the phone's size averages every pixel instead of picking
// a few.

#include "platform/imagekit/bitmap.h"

#include "platform/imagekit/pixelbuffer_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imagekit {
namespace {

// For each output position the first source position and the weights of
// the source positions from there on (summing to 1).
struct Taps {
    std::vector<int> first;
    std::vector<int> begin; // into weights; one more entry than outputs
    std::vector<float> weights;
};

Taps makeTaps(int sourceLength, int targetLength)
{
    Taps taps;
    const double scale = double(sourceLength) / targetLength;
    const double radius = std::max(scale, 1.0);
    taps.first.reserve(size_t(targetLength));
    taps.begin.reserve(size_t(targetLength) + 1);
    std::vector<double> w;
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = std::max(0, int(std::floor(centre - radius)) + 1);
        const int hi = std::min(sourceLength - 1, int(std::ceil(centre + radius)) - 1);
        w.clear();
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double t = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
            w.push_back(t);
            sum += t;
        }
        taps.first.push_back(lo);
        taps.begin.push_back(int(taps.weights.size()));
        if (sum <= 0) {
            // Only at an edge, with nothing under the tent: the nearest pixel.
            taps.first.back() = std::clamp(int(std::lround(centre)), 0, sourceLength - 1);
            taps.weights.push_back(1.0f);
            continue;
        }
        for (const double t : w)
            taps.weights.push_back(float(t / sum));
    }
    taps.begin.push_back(int(taps.weights.size()));
    return taps;
}

// Adds weight times the bytes of a row to the sums; one loop the compiler
// can run several bytes at a time, eight where the processor has AVX2 (the
// version is chosen when the program starts).
__attribute__((target_clones("avx2", "default"))) void accumulate(float* __restrict sums,
                                                                   const uchar* __restrict row, qsizetype count,
                                                                   float weight)
{
    for (qsizetype k = 0; k < count; ++k)
        sums[k] += weight * float(row[k]);
}

uchar toByte(float v)
{
    return uchar(std::clamp(int(v + 0.5f), 0, 255));
}

// Resizes a picture of `channels` bytes per pixel (4 for 32 bits, 1 for a
// grey picture): rows first, then columns of the reduced rows.
void resizeBytes(const QImage& source, QImage& target, int channels)
{
    const int sw = source.width();
    const int tw = target.width();
    const Taps rows = makeTaps(source.height(), target.height());
    const Taps columns = makeTaps(sw, tw);
    const qsizetype rowBytes = qsizetype(sw) * channels;
    std::vector<float> sums(static_cast<size_t>(rowBytes));
    for (int y = 0; y < target.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (int k = rows.begin[size_t(y)]; k < rows.begin[size_t(y) + 1]; ++k) {
            const int sy = rows.first[size_t(y)] + (k - rows.begin[size_t(y)]);
            accumulate(sums.data(), source.constScanLine(sy), rowBytes, rows.weights[size_t(k)]);
        }
        uchar* out = target.scanLine(y);
        for (int x = 0; x < tw; ++x) {
            float v[4] = {0, 0, 0, 0};
            const float* from = sums.data() + qsizetype(columns.first[size_t(x)]) * channels;
            for (int k = columns.begin[size_t(x)]; k < columns.begin[size_t(x) + 1]; ++k, from += channels) {
                const float weight = columns.weights[size_t(k)];
                for (int c = 0; c < channels; ++c)
                    v[c] += weight * from[c];
            }
            for (int c = 0; c < channels; ++c)
                out[qsizetype(x) * channels + c] = toByte(v[c]);
            if (channels == 4)
                out[qsizetype(x) * 4 + 3] = 255;
        }
    }
}

} // namespace

void CBmp::ResizeBilinear(int width, int height)
{
    requirePicture();
    checkSize(width, height);
    const int depth = GetBitsPerPixel();
    const bool grey = depth == 8 && m_image.colorTable() == greyPalette();
    CBmp source;
    source.CreateCopy(*this, grey ? 8 : 32);
    QImage target = detail::newImage(width, height, grey ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (grey)
        target.setColorTable(greyPalette());
    resizeBytes(source.m_image, target, grey ? 1 : 4);
    m_image = target;
    m_lines.clear();
    if (!grey && depth != 32)
        CreateCopy(*this, depth);
}

} // namespace imagekit
