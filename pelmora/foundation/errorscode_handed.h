#pragma once
// A trap whose caller may take the error over instead of the error routine.

#include "pelmora/foundation/errorscode.h"

// Runs body as trapped() does, but with `failed` given an error is handed
// back there for the caller to deal with instead of being reported.
template <class T, class Body>
T trappedOrHanded(const char* modul, const char* proc, vb::Error* failed, T fallback, Body&& body) noexcept
{
    if (!failed)
        return trapped(modul, proc, fallback, std::forward<Body>(body));
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        try {
            *failed = vb::toError(std::current_exception());
        } catch (...) {
        }
        return fallback;
    }
}
