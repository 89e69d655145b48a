// Quorlet run as the built program over a table of byte fixtures, and a
// write that fails half-way through a label.

#include "platform/testsupport/testenv.h"
#include "platform/testsupport/waiting.h"
#include "tools/quorlet/quorlet.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text as 16-bit little-endian (or big-endian) units.
QByteArray wide(const QByteArray& text, bool bigEndian = false)
{
    QByteArray out;
    for (char c : text)
        out += bigEndian ? QByteArray(1, '\0') + c : QByteArray(1, c) + '\0';
    return out;
}

// A file of `size` bytes 0xAA with `pieces` placed at their offsets.
QByteArray fixture(int size, const std::vector<std::pair<int, QByteArray>>& pieces)
{
    QByteArray bytes(size, '\xAA');
    for (const auto& [at, piece] : pieces)
        bytes.replace(at, piece.size(), piece);
    return bytes;
}

// The bytes with "Update 1.1 " written at the even distances from `at`.
QByteArray patchedAt(QByteArray bytes, const std::vector<int>& starts)
{
    const QByteArray update("Update 1.1 ");
    for (int at : starts)
        for (int k = 0; k < 11; ++k)
            bytes[at + 2 * k] = update[k];
    return bytes;
}

class QuorletTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The program's exit status for the words after its name.
    int runQuorlet(const QStringList& words) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(testsupport::buildPath(QStringLiteral(QUORLET_PATH)), words);
        if (!process.waitForFinished(testsupport::kLongWaitMs)) {
            process.kill();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QTemporaryDir m_dir;
};

TEST_F(QuorletTest, LabelsAsTheBuiltProgramPatchesThem)
{
    const QByteArray label = wide("Version 1.0");
    const QByteArray spanish = wide("Versi\xf3n 1.0");
    const int bound = static_cast<int>(quorlet::kScanBytes);
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray expected;
    } cases[] = {
        {"a label at offset 100", fixture(400, {{100, label}}),
         patchedAt(fixture(400, {{100, label}}), {100})},
        {"two labels", fixture(400, {{10, label}, {201, label}}),
         patchedAt(fixture(400, {{10, label}, {201, label}}), {10, 201})},
        {"the 0xF3 form", fixture(100, {{4, spanish}}), patchedAt(fixture(100, {{4, spanish}}), {4})},
        {"big-endian text", fixture(100, {{6, wide("Version 1.0", true)}}),
         patchedAt(fixture(100, {{6, wide("Version 1.0", true)}}), {7})},
        {"another version number", fixture(100, {{4, wide("Version 1.1")}}),
         fixture(100, {{4, wide("Version 1.1")}})},
        {"another letter case", fixture(100, {{4, wide("version 1.0")}}),
         fixture(100, {{4, wide("version 1.0")}})},
        {"8-bit text", fixture(100, {{4, "Version 1.0"}}), fixture(100, {{4, "Version 1.0"}})},
        // Two V in a row: the second starts the label, the first is left.
        {"VV", fixture(100, {{4, wide("VVersion 1.0")}}),
         patchedAt(fixture(100, {{4, wide("VVersion 1.0")}}), {6})},
        {"the 0 at the last byte scanned", fixture(bound + 100, {{bound - 22, label}}),
         patchedAt(fixture(bound + 100, {{bound - 22, label}}), {bound - 22})},
        {"the 0 at 0x93000", fixture(bound + 100, {{bound - 20, label}}),
         fixture(bound + 100, {{bound - 20, label}})},
        {"a label beyond the bound", fixture(bound + 100, {{bound + 10, label}}),
         fixture(bound + 100, {{bound + 10, label}})},
        {"a short file", fixture(22, {{0, label}}), patchedAt(fixture(22, {{0, label}}), {0})},
        // The last byte examined (the "0") is the file's last but one.
        {"a file ending after the 0", fixture(21, {{0, label.left(21)}}),
         patchedAt(fixture(21, {{0, label.left(21)}}), {0})},
        {"a file ending before the 0", fixture(20, {{0, label.left(20)}}),
         fixture(20, {{0, label.left(20)}})},
        {"an empty file", QByteArray(), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("target.bin"));
        write(file, c.bytes);
        EXPECT_EQ(runQuorlet({file}), 0);
        const QByteArray after = read(file);
        EXPECT_EQ(after.size(), c.bytes.size());
        EXPECT_TRUE(after == c.expected);
    }
}

TEST_F(QuorletTest, TheCommandLineNamesTheFileWhole)
{
    const QByteArray bytes = fixture(60, {{2, wide("Version 1.0")}});
    const QString spaced = path(QStringLiteral("my file.bin"));
    write(spaced, bytes);
    write(path(QStringLiteral("plain.bin")), bytes);
    write(path(QStringLiteral("locked.bin")), bytes);
    QFile::setPermissions(path(QStringLiteral("locked.bin")), QFileDevice::ReadOwner);

    const struct {
        const char* what;
        QStringList words;
        QString file;
        bool patched;
    } cases[] = {
        // The words after the name, joined by a blank, are the name.
        {"a name with a blank", {path(QStringLiteral("my")), QStringLiteral("file.bin")}, spaced, true},
        // Quotes are part of the name: that file does not exist.
        {"a quoted name",
         {u'"' + path(QStringLiteral("plain.bin")) + u'"'},
         path(QStringLiteral("plain.bin")),
         false},
        {"a missing file", {path(QStringLiteral("missing.bin"))}, path(QStringLiteral("missing.bin")), false},
        // Read-only for every user but one who may write anyway.
        {"a read-only file",
         {path(QStringLiteral("locked.bin"))},
         path(QStringLiteral("locked.bin")),
         QFileInfo(path(QStringLiteral("locked.bin"))).isWritable()},
        {"no name at all", {}, path(QStringLiteral("plain.bin")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runQuorlet(c.words), 0);
        if (QFile::exists(c.file)) {
            EXPECT_EQ(read(c.file) != bytes, c.patched);
        } else {
            EXPECT_FALSE(c.patched);
        }
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.bin"))));
    EXPECT_FALSE(QFile::exists(u'"' + path(QStringLiteral("plain.bin")) + u'"'));
}

// Writes the first bytes of the n-th write only, then fails.
// Fails the n-th write without writing, and records every write asked for.
class FailingWriter : public quorlet::Writer {
public:
    explicit FailingWriter(int failing = 0) : m_failing(failing) {}
    int64_t writeAt(int fd, int64_t offset, const char* data, int64_t size) override
    {
        writes.emplace_back(offset, size);
        if (++m_count == m_failing)
            return -1;
        return Writer::writeAt(fd, offset, data, size);
    }
    std::vector<std::pair<int64_t, int64_t>> writes;

private:
    int m_failing;
    int m_count = 0;
};

// Only the eleven label bytes are written, one at a time; the bytes
// between them are never written.
TEST_F(QuorletTest, OnlyTheLabelBytesAreWritten)
{
    const QByteArray bytes = fixture(200, {{30, wide("Version 1.0")}});
    const QString file = path(QStringLiteral("target.bin"));
    write(file, bytes);
    FailingWriter writer;
    EXPECT_EQ(quorlet::run(file, &writer), 0);
    std::vector<std::pair<int64_t, int64_t>> expected;
    for (int k = 0; k < 11; ++k)
        expected.emplace_back(30 + 2 * k, 1);
    EXPECT_EQ(writer.writes, expected);
    EXPECT_TRUE(read(file) == patchedAt(bytes, {30}));
}

TEST_F(QuorletTest, ALabelWhoseWritingFailsKeepsItsOldBytes)
{
    const QByteArray bytes = fixture(200, {{10, wide("Version 1.0")}, {100, wide("Versi\xf3n 1.0")}});
    const QString file = path(QStringLiteral("target.bin"));
    write(file, bytes);
    // The third byte of the first label fails after two were written.
    FailingWriter writer(3);
    EXPECT_EQ(quorlet::run(file, &writer), 0);
    // The first label is as it was, the second one patched whole.
    EXPECT_TRUE(read(file) == patchedAt(bytes, {100}));
    for (const auto& [offset, size] : writer.writes)
        EXPECT_EQ((offset - 10) % 2, 0) << offset;
}

} // namespace
