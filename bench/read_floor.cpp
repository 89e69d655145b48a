// The least any sync run that reads every entry must do: list the phone's
// contact and calendar folders, read each file once, and read every row of
// the PIM store's tables once, each value taken out of SQLite. Nothing is
// parsed, compared or written. A re-run of `pelmora BOTH` on the same state
// folder is measured against it (bench/whole_process.sh).
//
// Usage: read_floor STATE_FOLDER [ROUNDS]
//   STATE_FOLDER  a state folder (CORVINA_HOME): phone/telecom/{pb,cal} and
//                 pim.sqlite
//   ROUNDS        how often to read it all (default 3); the fastest counts
// Output: a line per round, then
//   RESULT floor_real_ms <ms>
//   RESULT floor_cpu_ms <ms>
//   RESULT floor_peak_kb <kb>
//   RESULT floor_process_cpu_ms <ms>  (the whole process, its start included:
//                                      with ROUNDS 1, the floor of a process
//                                      such as `pelmora BOTH`)
// and the counts of files, bytes and rows read.

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Tally {
    uint64_t files = 0;
    uint64_t bytes = 0;
    uint64_t rows = 0;
    uint64_t checksum = 0; // keeps the reads from being left out
};

double cpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Every file of `folder` read once, whole.
bool readFolder(const std::string& folder, Tally& tally)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        std::fprintf(stderr, "cannot list %s\n", folder.c_str());
        return false;
    }
    const int dirFd = ::dirfd(dir);
    std::vector<char> buffer(64 * 1024);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t got = 0;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
            tally.bytes += uint64_t(got);
            tally.checksum += uint8_t(buffer[0]);
        }
        ::close(fd);
        ++tally.files;
    }
    ::closedir(dir);
    return true;
}

// Every row of every table of the store, each column's value taken once.
bool readStore(const std::string& path, Tally& tally)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    } else {
        ok = false;
    }
    sqlite3_finalize(list);
    for (const std::string& table : tables) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &s, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++tally.rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_TEXT:
                    tally.checksum += uint64_t(sqlite3_column_bytes16(s, c));
                    tally.checksum += reinterpret_cast<const uint16_t*>(sqlite3_column_text16(s, c))[0];
                    break;
                case SQLITE_INTEGER:
                    tally.checksum += uint64_t(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    tally.checksum += uint64_t(sqlite3_column_double(s, c) != 0);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_floor STATE_FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string state = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    double bestReal = 0, bestCpu = 0;
    Tally tally;
    for (int round = 1; round <= rounds; ++round) {
        tally = Tally{};
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMs();
        if (!readFolder(state + "/phone/telecom/pb", tally) || !readFolder(state + "/phone/telecom/cal", tally)
            || !readStore(state + "/pim.sqlite", tally))
            return 1;
        const double real =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpuMs() - cpuStart;
        std::printf("round %d: %.1f ms (cpu %.1f ms)\n", round, real, cpu);
        if (round == 1 || real < bestReal)
            bestReal = real;
        if (round == 1 || cpu < bestCpu)
            bestCpu = cpu;
    }
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    std::printf("%llu files (%llu bytes), %llu store rows (check %llu)\n", (unsigned long long)tally.files,
                (unsigned long long)tally.bytes, (unsigned long long)tally.rows, (unsigned long long)tally.checksum);
    std::printf("RESULT floor_real_ms %.0f\nRESULT floor_cpu_ms %.0f\nRESULT floor_peak_kb %ld\n", bestReal, bestCpu,
                u.ru_maxrss);
    std::printf("RESULT floor_process_cpu_ms %.0f\n", cpuMs());
    return 0;
}
