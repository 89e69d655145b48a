#pragma once
// Steps that a procedure carries out one by one, ignoring failures: a value
// that a control refuses leaves it as it was, and the next step runs.

namespace logwindows {

template <class Step> void step(Step&& s) noexcept
{
    try {
        s();
    } catch (...) {
    }
}

} // namespace logwindows
