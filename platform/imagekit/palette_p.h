#pragma once
// The nearest entry of the fixed palette for many pixels at a time.

#include <QRgb>

#include <cstdint>
#include <vector>

namespace imagekit::detail {

class FixedPaletteMap {
public:
    static const FixedPaletteMap& instance();
    uint8_t nearest(QRgb c) const;

private:
    static constexpr int kCells = 16 * 16 * 16;
    FixedPaletteMap();
    std::vector<int> m_first;
    std::vector<uint8_t> m_candidates;
    std::vector<QRgb> m_colours;
};

} // namespace imagekit::detail
