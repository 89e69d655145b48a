#pragma once
// Where the suite keeps its settings in the registry (HKEY_LOCAL_MACHINE).

namespace plugins {

inline constexpr const char* kSuiteKey = "Software\\Orvanta\\Corvina 5.0";
// The language of the plug-ins and of the phone server, a DWORD.
inline constexpr const char* kLanguageValue = "Language";

} // namespace plugins
