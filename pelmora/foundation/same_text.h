#pragma once
// Two texts equal unit for unit, told in place. The contact compare and the
// store-side merge ask it for each field of every pair, mostly of two short
// equal texts held apart: read four units at a time here, not through the
// library's general (ordering) compare.

#include <QStringView>

#include <cstdint>
#include <cstring>

namespace textcompare {

inline bool sameUnits(QStringView a, QStringView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    if (x == y)
        return true;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t u;
        uint64_t v;
        std::memcpy(&u, x + i, sizeof u);
        std::memcpy(&v, y + i, sizeof v);
        if (u != v)
            return false;
    }
    for (; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

} // namespace textcompare
