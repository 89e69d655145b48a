#pragma once
// A day and time of day as the store's tests write them.

#include "platform/outlook/outlook.h"

namespace outlook::test {

inline Date at(int y, int m, int d, int h = 0, int n = 0)
{
    return oledate::DateSerial(y, m, d) + oledate::TimeSerial(h, n, 0);
}

} // namespace outlook::test
