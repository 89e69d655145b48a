#pragma once
// Quorlet: rewrites the version label "Version 1.0", stored as 16-bit text
// (also with 0xF3 for the "o"), as "Update 1.1 " in place, in the first
// 0x93000 bytes of one file. Every other byte, and the file's size, stay.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorlet {

// How many bytes from the start are scanned.
inline constexpr int64_t kScanBytes = 0x93000;

// The start offsets of the labels that the scan completes, in order: the
// byte-by-byte stage rules over the first kScanBytes of `bytes`.
std::vector<int64_t> findLabels(const QByteArray& bytes);

// Writes bytes at an offset of an open file; the count written (less, or
// -1, on failure). Tests give one that fails.
class Writer {
public:
    virtual ~Writer() = default;
    virtual int64_t writeAt(int fd, int64_t offset, const char* data, int64_t size);
};

// Patches the file named by the command line (the text after the program's
// name, whole: no quote is removed). A label is patched whole or not at
// all: when the writing of one fails, its old bytes are written back. The
// result is always 0: a missing or read-only file changes nothing.
int run(const QString& commandLine, Writer* writer = nullptr);

} // namespace quorlet
