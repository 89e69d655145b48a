// pelmora: the program users start. It starts the program proper
// (program/pelmora beside it, same process, same words) with the heap in
// large pages; it loads no libraries of its own, so this costs next to
// nothing, where the program starting itself again would load them twice.

#include "pelmora/app/large_pages.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int, char* argv[])
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "pelmora: cannot find where it was started from: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string path(self, std::size_t(length));
    const std::string program = path.substr(0, path.rfind('/') + 1) + "program/pelmora";
    Main_Modul::askForLargePages();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "pelmora: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
