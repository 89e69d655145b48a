#pragma once
// The picture editor library's module name, under which its texts and
// pictures are found.

#include <QLatin1String>

namespace lumagraf {

inline constexpr QLatin1String kModuleName("Lumagraf.dll");

} // namespace lumagraf
