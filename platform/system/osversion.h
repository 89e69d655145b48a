#pragma once
// The version of Windows the stand-ins report (GetVersionEx). This system
// answers as Windows NT 10.0, build 19045, without a service pack; tests set
// any other answer, or make the calls fail.

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

inline constexpr uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OsVersionInfo {
    uint32_t majorVersion = 10;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 19045;
    uint32_t platformId = VER_PLATFORM_WIN32_NT;
    QString csdVersion;
    // Only the extended form carries these.
    uint16_t servicePackMajor = 0;
    uint16_t servicePackMinor = 0;
};

// The extended form (with the service pack) or the basic one; false when
// that form cannot be asked.
bool GetVersionEx(OsVersionInfo* out, bool extended);

// Tests: the answer of both forms (none: this system's own) and which of
// them fail.
void setOsVersionForTests(std::optional<OsVersionInfo> info, bool extendedFails = false,
                          bool basicFails = false);

} // namespace platform
