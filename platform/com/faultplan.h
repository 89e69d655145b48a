#pragma once
// A test's plan that the next few calls of one operation fail with a given
// result; shared by every thread.

#include "platform/com/hresult.h"

#include <atomic>
#include <optional>

namespace com::detail {

class FaultPlan {
public:
    void set(HRESULT r, int count)
    {
        m_code.store(r);
        m_left.store(count > 0 ? count : 0);
    }

    // The planned failure for this call, counting it off; none when the plan
    // is used up.
    std::optional<HRESULT> take()
    {
        int left = m_left.load();
        while (left > 0 && !m_left.compare_exchange_weak(left, left - 1)) {
        }
        if (left <= 0)
            return std::nullopt;
        return m_code.load();
    }

private:
    std::atomic<int> m_left{0};
    std::atomic<HRESULT> m_code{S_OK};
};

} // namespace com::detail
