#pragma once
// The error number a call raises, 0 when it raises none.

#include "platform/errors/vberror.h"

#include <cstdint>
#include <functional>

namespace outlook::test {

inline int32_t errorNumber(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

} // namespace outlook::test
