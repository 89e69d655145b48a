#include "pelmora/app/large_pages.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace Main_Modul {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
// Set for the started program: the caller's GLIBC_TUNABLES, with a leading
// '=' when there was one (an empty text when it was unset).
constexpr const char* kCallersTunables = "PLM_CALLERS_GLIBC_TUNABLES";
// Large pages for the heap; the heap grows 64 MB at a time so that its
// growth comes in whole large pages.
constexpr const char* kLargePages = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864";

void restore(const char* callers)
{
    if (callers[0] == '=')
        setenv(kTunables, callers + 1, 1);
    else
        unsetenv(kTunables);
    unsetenv(kCallersTunables);
}

} // namespace

bool allocatorIsGlibcs()
{
#if !defined(__GLIBC__) || !defined(__linux__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

std::optional<std::string> largePageTunables(const char* current)
{
    const std::string now = current ? current : "";
    if (now.find("glibc.malloc.hugetlb") != std::string::npos)
        return std::nullopt;
    return now.empty() ? std::string(kLargePages) : now + ':' + kLargePages;
}

bool largePagesOffered(const std::string& mode)
{
    return mode.find("[always]") != std::string::npos || mode.find("[madvise]") != std::string::npos;
}

bool askForLargePages()
{
    if (!allocatorIsGlibcs() || std::getenv(kCallersTunables))
        return false;
    std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string mode((std::istreambuf_iterator<char>(modeFile)), std::istreambuf_iterator<char>());
    if (!largePagesOffered(mode))
        return false;
    const char* current = std::getenv(kTunables);
    const auto tunables = largePageTunables(current);
    if (!tunables)
        return false;
    const std::string callers = current ? std::string("=") + current : std::string();
    setenv(kCallersTunables, callers.c_str(), 1);
    setenv(kTunables, tunables->c_str(), 1);
    return true;
}

void useLargePages(char* argv[])
{
    if (askForLargePages())
        execv("/proc/self/exe", argv);
    // Started with the settings, or not started again: this program and the
    // programs it starts go on with the caller's.
    if (const char* callers = std::getenv(kCallersTunables))
        restore(std::string(callers).c_str());
}

} // namespace Main_Modul
