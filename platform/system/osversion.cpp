/*
 * Answers version queries from one mutex-guarded state: a failure flag for each form is looked at
 * first, then the answer that was set, or else the defaults of OsVersionInfo.
 */
#include "platform/system/osversion.h"

#include <mutex>

namespace platform {

namespace {

struct VersionState {
    std::mutex mutex;
    std::optional<OsVersionInfo> info;
    bool extendedFails = false;
    bool basicFails = false;
};

VersionState& state()
{
    static VersionState s;
    return s;
}

} // namespace

bool GetVersionEx(OsVersionInfo* out, bool extended)
{
    if (!out)
        return false;
    auto& s = state();
    std::lock_guard guard(s.mutex);
    if (extended ? s.extendedFails : s.basicFails)
        return false;
    OsVersionInfo info = s.info.value_or(OsVersionInfo{});
    // A set answer may carry a service pack: 3.1 comes out as 0.0 in the basic form, while
    // csdVersion is passed on unchanged.
    if (!extended)
        info.servicePackMajor = info.servicePackMinor = 0;
    *out = info;
    return true;
}

void setOsVersionForTests(std::optional<OsVersionInfo> info, bool extendedFails, bool basicFails)
{
    auto& s = state();
    std::lock_guard guard(s.mutex);
    s.info = std::move(info);
    s.extendedFails = extendedFails;
    s.basicFails = basicFails;
}

} // namespace platform
