// The files a user names to the tool: an export goes to the file named and
// nowhere else (never over the store it reads, never into a folder it had
// to make), and what the tool reads is a plain file it can hold: a pipe, a
// device or a folder is refused at once, a file too large by its size.

#include "tools/pimstore/tests/pimstore_fixture.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using pimstoretest::PimStoreToolTest;
using pimstoretest::Result;

class NamedFiles : public PimStoreToolTest {
protected:
    // A store with a calendar and contacts.
    QString filledStore()
    {
        const QString store = file("a.sqlite");
        EXPECT_EQ(run({"create", store}).status, 0);
        EXPECT_EQ(run({"import-ics", store, data("calendar.ics")}).status, 0);
        EXPECT_EQ(run({"import-vcf", store, data("cards.vcf")}).status, 0);
        return store;
    }
    void pipe(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
};

TEST_F(NamedFiles, AnExportNeverWritesOverItsStoreNorMakesAFolder)
{
    const QString store = filledStore();
    const QString before = contentDump(store);
    const QByteArray bytesBefore = bytes(store);
    ASSERT_EQ(::symlink("a.sqlite", QFile::encodeName(file("link.ics")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(store).constData(), QFile::encodeName(file("hard.vcf")).constData()), 0);
    pipe(file("pipe.ics"));
    const QString itself = QStringLiteral(": it is the PIM store %1 that the export reads; name another file").arg(store);
    const struct {
        const char* name;
        QString target;
        QString why;
    } cases[] = {
        {"the store", store, itself},
        {"the store by another spelling", home() + QStringLiteral("/./a.sqlite"), itself},
        {"a link to the store", file("link.ics"), itself},
        {"a second name of the store", file("hard.vcf"), itself},
        {"a missing folder", file("none/deeper/out.ics"),
         QStringLiteral(": the folder %1 does not exist").arg(file("none/deeper"))},
        {"a pipe nothing reads from", file("pipe.ics"),
         QStringLiteral(": it is a pipe that nothing reads from")},
        // A descriptor the tool has not open (a high number: which low ones
        // are open depends on who starts the tool): a folder of the system
        // that takes no new file, not a full disk.
        {"a descriptor not open", QStringLiteral("/proc/self/fd/999"),
         QStringLiteral(": no file can be made in the folder /proc/self/fd (No such file or directory)")},
    };
    for (const auto& c : cases) {
        for (const char* command : {"export-ics", "export-vcf"}) {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            const Result r = run({command, store, c.target});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, QStringLiteral("cannot write ") + c.target + c.why + u'\n');
            EXPECT_EQ(bytes(store), bytesBefore);
            EXPECT_EQ(contentDump(store), before);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(file("none")));
    // The file a link of the user's own points to is written.
    write(file("mine.ics"), "old");
    ASSERT_EQ(::symlink("mine.ics", QFile::encodeName(file("mine-link.ics")).constData()), 0);
    EXPECT_EQ(run({"export-ics", store, file("mine-link.ics")}).status, 0);
    EXPECT_TRUE(bytes(file("mine.ics")).startsWith("BEGIN:VCALENDAR"));
}

TEST_F(NamedFiles, WhatIsReadIsAPlainFileOfASizeTheToolHolds)
{
    const QString store = filledStore();
    const QString before = contentDump(store);
    const QByteArray bytesBefore = bytes(store);
    pipe(file("pipe"));
    ASSERT_TRUE(QDir().mkpath(file("folder.ics")));
    // A sparse file: its size costs no disk.
    const QString big = file("big.ics");
    write(big, {});
    ASSERT_TRUE(QFile::resize(big, (qint64(256) << 20) + 1));
    const struct {
        QString file;
        QString why;
    } inputs[] = {
        {file("pipe"), QStringLiteral("it is a pipe")},
        {QStringLiteral("/dev/zero"), QStringLiteral("it is a device")},
        {file("folder.ics"), QStringLiteral("it is a folder")},
        {big, QStringLiteral("it holds 268435457 bytes, more than the 268435456 bytes that are read")},
    };
    for (const auto& input : inputs) {
        const QString message = QStringLiteral("cannot open %1: %2\n").arg(input.file, input.why);
        for (const char* command : {"import-ics", "import-vcf"}) {
            SCOPED_TRACE(input.file.toStdString() + " " + command);
            const Result r = run({command, store, input.file});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, message);
        }
        // The same file named as the store.
        if (input.file == big)
            continue;
        for (const QStringList& words : {QStringList{"dump", input.file}, QStringList{"export-ics", input.file, file("o.ics")},
                                         QStringList{"import-vcf", input.file, data("cards.vcf")}}) {
            SCOPED_TRACE(words.join(u' ').toStdString());
            const Result r = run(words);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, message);
        }
    }
    EXPECT_EQ(bytes(store), bytesBefore);
    EXPECT_EQ(contentDump(store), before);
    EXPECT_FALSE(QFileInfo::exists(file("o.ics")));
}

} // namespace
