#include "tools/quorlet/quorlet.h"

#include <QFile>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace quorlet {

namespace {

constexpr int kStages = 10;
constexpr int kLabelChars = 11;
const char kReplacement[] = "Update 1.1 ";

// Writes the label's characters at s, s + 2, ..., s + 20, one byte each; the
// bytes between are not touched. `bytes` holds the old label characters at
// the same distances; when a write fails, those already written get their
// old byte back.
void patchLabel(Writer& writer, int fd, int64_t start, const QByteArray& bytes)
{
    for (int k = 0; k < kLabelChars; ++k) {
        if (writer.writeAt(fd, start + 2 * k, &kReplacement[k], 1) == 1)
            continue;
        for (int back = 0; back < k; ++back)
            writer.writeAt(fd, start + 2 * back, bytes.constData() + start + 2 * back, 1);
        return;
    }
}

// Reads up to `size` bytes from the file's start.
QByteArray readStart(int fd, int64_t size)
{
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    int64_t have = 0;
    while (have < size) {
        const ssize_t n = ::pread(fd, bytes.data() + have, static_cast<size_t>(size - have), have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the end, or an error: the rest is not scanned
        have += n;
    }
    bytes.truncate(static_cast<qsizetype>(have));
    return bytes;
}

} // namespace

std::vector<int64_t> findLabels(const QByteArray& bytes)
{
    std::array<bool, kStages> set{};
    std::array<int64_t, kStages> at{};
    const auto reach = [&](int stage, int64_t i) {
        set[static_cast<size_t>(stage)] = true;
        at[static_cast<size_t>(stage)] = i;
        for (int later = stage + 1; later < kStages; ++later)
            set[static_cast<size_t>(later)] = false;
    };
    const auto fits = [&](int stage, unsigned char b, unsigned char expected, int64_t i) {
        return b == expected && set[static_cast<size_t>(stage - 1)] &&
               i == at[static_cast<size_t>(stage - 1)] + 2;
    };
    std::vector<int64_t> labels;
    const int64_t end = std::min<int64_t>(bytes.size(), kScanBytes);
    for (int64_t i = 0; i < end; ++i) {
        const auto b = static_cast<unsigned char>(bytes[static_cast<qsizetype>(i)]);
        if (b == 'V') {
            reach(0, i);
            continue;
        }
        if (!set[0])
            continue;
        if (fits(1, b, 'e', i)) {
            reach(1, i);
            continue;
        }
        if (!set[1])
            continue;
        // Stages 2 to 4: each one fits after its predecessor, or nothing
        // happens while the predecessor is not set.
        bool done = false;
        for (const auto& [stage, expected] : {std::pair{2, 'r'}, std::pair{3, 's'}, std::pair{4, 'i'}}) {
            if (fits(stage, b, static_cast<unsigned char>(expected), i)) {
                reach(stage, i);
                done = true;
                break;
            }
            if (!set[static_cast<size_t>(stage)]) {
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if ((b == 'o' || b == 0xF3) && fits(5, b, b, i)) {
            reach(5, i);
            continue;
        }
        if (!set[5])
            continue;
        if (fits(6, b, 'n', i))
            reach(6, i);
        else if (fits(7, b, ' ', i))
            reach(7, i);
        else if (fits(8, b, '1', i))
            reach(8, i);
        else if (fits(9, b, '.', i))
            reach(9, i);
        else if (fits(10, b, '0', i) && set[6] && set[7] && set[8]) {
            labels.push_back(at[0]);
            set.fill(false);
        }
    }
    return labels;
}

int64_t Writer::writeAt(int fd, int64_t offset, const char* data, int64_t size)
{
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? done : -1;
        done += n;
    }
    return done;
}

int run(const QString& commandLine, Writer* writer)
{
    Writer plain;
    if (!writer)
        writer = &plain;
    // "r+b": the file must exist and be writable; nothing is made.
    const QByteArray name = QFile::encodeName(commandLine);
    const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const QByteArray bytes = readStart(fd, kScanBytes);
    for (const int64_t start : findLabels(bytes))
        patchLabel(*writer, fd, start, bytes);
    ::close(fd);
    return 0;
}

} // namespace quorlet
