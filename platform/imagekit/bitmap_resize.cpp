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

// The same for a row under the tents of two output rows at once: the row is
// read and widened once for both, each sum taking the very same product.
__attribute__((target_clones("avx2", "default"))) void accumulateTwo(float* __restrict first,
                                                                      float* __restrict second,
                                                                      const uchar* __restrict row,
                                                                      qsizetype count, float firstWeight,
                                                                      float secondWeight)
{
    for (qsizetype k = 0; k < count; ++k) {
        const float value = float(row[k]);
        first[k] += firstWeight * value;
        second[k] += secondWeight * value;
    }
}

uchar toByte(float v)
{
    return uchar(std::clamp(int(v + 0.5f), 0, 255));
}

// One output row from the sums of its source rows: each output pixel the
// weighted sum of the columns under its tent.
void reduceColumns(const float* sums, const Taps& columns, uchar* out, int width, int channels)
{
    for (int x = 0; x < width; ++x) {
        float v[4] = {0, 0, 0, 0};
        const float* from = sums + qsizetype(columns.first[size_t(x)]) * channels;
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

// The last source row under output row y's tent.
int lastRow(const Taps& rows, int y)
{
    return rows.first[size_t(y)] + (rows.begin[size_t(y) + 1] - rows.begin[size_t(y)]) - 1;
}

// Whether every source row lies under the tents of at most two output rows,
// neighbours (so when the picture does not grow in height).
bool atMostTwoRowsEach(const Taps& rows, int height)
{
    for (int y = 0; y + 1 < height; ++y) {
        if (rows.first[size_t(y) + 1] < rows.first[size_t(y)] || lastRow(rows, y + 1) < lastRow(rows, y))
            return false;
        if (y + 2 < height && rows.first[size_t(y) + 2] <= lastRow(rows, y))
            return false;
    }
    return true;
}

// Resizes a picture of `channels` bytes per pixel (4 for 32 bits, 1 for a
// grey picture): rows first, then columns of the reduced rows. Each output
// row's sums take its source rows top down, starting from zero. Where the
// tents of two neighbouring output rows share source rows, those rows are
// added to both at once in one pass over the source.
void resizeBytes(const QImage& source, QImage& target, int channels)
{
    const int sw = source.width();
    const int tw = target.width();
    const int th = target.height();
    const Taps rows = makeTaps(source.height(), th);
    const Taps columns = makeTaps(sw, tw);
    const qsizetype rowBytes = qsizetype(sw) * channels;
    std::vector<float> current(static_cast<size_t>(rowBytes));
    std::vector<float> next(static_cast<size_t>(rowBytes));
    const auto weight = [&](int y, int sy) {
        return rows.weights[size_t(rows.begin[size_t(y)] + (sy - rows.first[size_t(y)]))];
    };
    const bool shared = atMostTwoRowsEach(rows, th);
    if (shared)
        std::fill(current.begin(), current.end(), 0.0f);
    for (int y = 0; y < th; ++y) {
        int from = rows.first[size_t(y)];
        const int last = lastRow(rows, y);
        if (!shared) {
            std::fill(current.begin(), current.end(), 0.0f);
        } else if (y > 0) {
            // The rows shared with the output row above are in already.
            from = std::max(from, lastRow(rows, y - 1) + 1);
        }
        const int nextFirst = shared && y + 1 < th ? rows.first[size_t(y) + 1] : last + 1;
        if (shared)
            std::fill(next.begin(), next.end(), 0.0f);
        for (int sy = from; sy <= last; ++sy) {
            if (sy >= nextFirst)
                accumulateTwo(current.data(), next.data(), source.constScanLine(sy), rowBytes, weight(y, sy),
                              weight(y + 1, sy));
            else
                accumulate(current.data(), source.constScanLine(sy), rowBytes, weight(y, sy));
        }
        reduceColumns(current.data(), columns, target.scanLine(y), tw, channels);
        if (shared)
            current.swap(next);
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
