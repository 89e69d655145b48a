#pragma once
// The number of the runtime error a call raises, 0 when it raises none.

#include "platform/errors/vberror.h"

#include <functional>

namespace adodb::test {

inline int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.Number;
    }
    return 0;
}

} // namespace adodb::test
