// The kit's palettes, and the nearest entry of the fixed one.

#include "platform/imagekit/bitmap.h"
#include "platform/imagekit/palette_p.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace imagekit {
namespace {

QList<QRgb> makeFixedPalette()
{
    QList<QRgb> p;
    p.reserve(256);
    // The first ten system colours.
    for (const QRgb c : {qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128),
                         qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(192, 220, 192),
                         qRgb(166, 202, 240)})
        p.append(c);
    const int levels[6] = {0, 81, 133, 177, 217, 255};
    for (const int r : levels)
        for (const int g : levels)
            for (const int b : levels)
                p.append(qRgb(r, g, b));
    // Light greys between the cube's greys 177, 217 and 255.
    for (int k = 0; k < 20; ++k)
        p.append(qRgb(188 + 3 * k, 188 + 3 * k, 188 + 3 * k));
    // The last ten system colours.
    for (const QRgb c : {qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),
                         qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255),
                         qRgb(255, 255, 255)})
        p.append(c);
    return p;
}

int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

const QList<QRgb>& fixedPalette()
{
    static const QList<QRgb> palette = makeFixedPalette();
    return palette;
}

const QList<QRgb>& greyPalette()
{
    static const QList<QRgb> palette = [] {
        QList<QRgb> p;
        for (int i = 0; i < 256; ++i)
            p.append(qRgb(i, i, i));
        return p;
    }();
    return palette;
}

const QList<QRgb>& monoPalette()
{
    static const QList<QRgb> palette{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    return palette;
}

uint8_t nearestFixedIndex(QRgb c)
{
    return detail::FixedPaletteMap::instance().nearest(c);
}

namespace detail {

// Each cell of 16 x 16 x 16 colours keeps the entries that can be nearest to
// one of its colours: those whose least distance to the cell is not above
// the smallest greatest distance of any entry. Checking only these, in index
// order, gives the same entry as checking all 256.
FixedPaletteMap::FixedPaletteMap()
{
    const QList<QRgb>& palette = fixedPalette();
    m_first.reserve(kCells + 1);
    for (int cell = 0; cell < kCells; ++cell) {
        const int lo[3] = {(cell >> 8) * 16, ((cell >> 4) & 15) * 16, (cell & 15) * 16};
        std::array<int, 256> least{};
        int threshold = INT_MAX;
        for (int i = 0; i < 256; ++i) {
            const int e[3] = {qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i])};
            int minD = 0;
            int maxD = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const int hi = lo[ch] + 15;
                const int below = e[ch] < lo[ch] ? lo[ch] - e[ch] : (e[ch] > hi ? e[ch] - hi : 0);
                const int far = std::max(std::abs(e[ch] - lo[ch]), std::abs(e[ch] - hi));
                minD += below * below;
                maxD += far * far;
            }
            least[i] = minD;
            threshold = std::min(threshold, maxD);
        }
        m_first.push_back(int(m_candidates.size()));
        for (int i = 0; i < 256; ++i)
            if (least[i] <= threshold)
                m_candidates.push_back(uint8_t(i));
    }
    m_first.push_back(int(m_candidates.size()));
    for (const QRgb c : palette)
        m_colours.push_back(c);
}

const FixedPaletteMap& FixedPaletteMap::instance()
{
    static const FixedPaletteMap map;
    return map;
}

uint8_t FixedPaletteMap::nearest(QRgb c) const
{
    const int cell = ((qRed(c) >> 4) << 8) | ((qGreen(c) >> 4) << 4) | (qBlue(c) >> 4);
    uint8_t best = m_candidates[m_first[cell]];
    int bestD = distance(c, m_colours[best]);
    for (int k = m_first[cell] + 1; k < m_first[cell + 1]; ++k) {
        const uint8_t i = m_candidates[k];
        const int d = distance(c, m_colours[i]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

} // namespace detail
} // namespace imagekit
