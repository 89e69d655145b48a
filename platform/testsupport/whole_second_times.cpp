// Loaded before a program under test: every file time it asks for comes in
// whole seconds, as on a file system that keeps no more (ext4 with small
// inodes, FAT, many network mounts), or in whole steps of
// PLM_FILE_TIME_STEP seconds, so that a test does not depend on how fast a
// program runs.

#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

long long step()
{
    static const long long s = [] {
        const char* text = std::getenv("PLM_FILE_TIME_STEP");
        const long long n = text ? std::atoll(text) : 1;
        return n > 0 ? n : 1;
    }();
    return s;
}

void whole(timespec& t)
{
    t.tv_sec -= t.tv_sec % step();
    t.tv_nsec = 0;
}

void wholeSeconds(struct stat* st)
{
    whole(st->st_atim);
    whole(st->st_mtim);
    whole(st->st_ctim);
}

void whole(struct statx_timestamp& t)
{
    t.tv_sec -= t.tv_sec % step();
    t.tv_nsec = 0;
}

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int stat(const char* path, struct stat* st)
{
    static const auto real = next<int (*)(const char*, struct stat*)>("stat");
    const int r = real(path, st);
    if (r == 0)
        wholeSeconds(st);
    return r;
}

int lstat(const char* path, struct stat* st)
{
    static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
    const int r = real(path, st);
    if (r == 0)
        wholeSeconds(st);
    return r;
}

int fstat(int fd, struct stat* st)
{
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    const int r = real(fd, st);
    if (r == 0)
        wholeSeconds(st);
    return r;
}

int fstatat(int dir, const char* path, struct stat* st, int flags)
{
    static const auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    const int r = real(dir, path, st, flags);
    if (r == 0)
        wholeSeconds(st);
    return r;
}

// The 64-bit names of the same calls (one layout on 64-bit systems).
int stat64(const char* path, struct stat64* st) { return stat(path, reinterpret_cast<struct stat*>(st)); }
int lstat64(const char* path, struct stat64* st) { return lstat(path, reinterpret_cast<struct stat*>(st)); }
int fstat64(int fd, struct stat64* st) { return fstat(fd, reinterpret_cast<struct stat*>(st)); }
int fstatat64(int dir, const char* path, struct stat64* st, int flags)
{
    return fstatat(dir, path, reinterpret_cast<struct stat*>(st), flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st)
{
    static const auto real = next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    const int r = real(dir, path, flags, mask, st);
    if (r == 0) {
        whole(st->stx_atime);
        whole(st->stx_mtime);
        whole(st->stx_ctime);
        whole(st->stx_btime);
    }
    return r;
}

} // extern "C"
