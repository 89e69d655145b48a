// A disk that fills up during an import: the failure names the file and the
// cause, and the store keeps what it had. A disk that cannot be read for a
// while: the read that failed is asked again, not taken as answered.

#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/outlook/tests/file_fixture.h"

#include <QFile>

#include <sqlite3.h>

#include <array>
#include <atomic>

namespace {

using namespace outlook;

// A file system whose disk can be made full: SQLite's own files with a write
// that fails as a full disk does while `full` is set, and a read from
// `unreadableFrom` on (a byte offset) that fails while it is not negative.
// The real methods of a kind of file (database, journal, log), and the same
// with the failing write.
struct FileKind {
    const sqlite3_io_methods* real = nullptr;
    sqlite3_io_methods ours{};
};

struct FullDisk {
    static inline std::atomic<bool> full{false};
    static inline std::atomic<sqlite3_int64> unreadableFrom{-1};
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline std::array<FileKind, 8> kinds{};

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        for (const FileKind& k : kinds)
            if (&k.ours == f->pMethods)
                return full ? SQLITE_FULL : k.real->xWrite(f, data, amount, offset);
        return SQLITE_IOERR_WRITE;
    }
    static int read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
    {
        const sqlite3_int64 from = unreadableFrom;
        for (const FileKind& k : kinds)
            if (&k.ours == f->pMethods)
                return from >= 0 && offset >= from ? SQLITE_IOERR_READ : k.real->xRead(f, data, amount, offset);
        return SQLITE_IOERR_READ;
    }
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        const int rc = real->xOpen(real, name, f, flags, outFlags);
        if (rc != SQLITE_OK || !f->pMethods)
            return rc;
        for (FileKind& k : kinds) {
            if (!k.real) {
                k.real = f->pMethods;
                k.ours = *f->pMethods;
                k.ours.xWrite = &FullDisk::write;
                k.ours.xRead = &FullDisk::read;
            }
            if (k.real == f->pMethods) {
                f->pMethods = &k.ours;
                break;
            }
        }
        return rc;
    }
    // Installed once for the test program: the store's own file layer
    // keeps the system's file system it found first.
    static void install()
    {
        if (real)
            return;
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "fulldisk";
        vfs.xOpen = &FullDisk::open;
        sqlite3_vfs_register(&vfs, 1);
    }
    static void remove()
    {
        full = false;
        unreadableFrom = -1;
    }
};

class DiskFullTest : public test::FileTest {};

TEST_F(DiskFullTest, AFullDiskIsNamedAndTheStoreKeepsWhatItHad)
{
    FullDisk::install();
    const QString store = path("pim.sqlite");
    const QString ics = path("cal.ics");
    write(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260301T100000\r\n"
               "SUMMARY:" + QByteArray(20000, 'x') + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    QString before;
    {
        PimStore s(store, true);
        before = s.dump(false);
        FullDisk::full = true;
        QString error;
        try {
            s.importIcs(ics, &error);
            ADD_FAILURE() << "the import went through";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Description, QStringLiteral("disk full while writing %1").arg(store)) << e.Description.toStdString();
        }
        FullDisk::full = false;
    }
    FullDisk::remove();
    EXPECT_EQ(PimStore(store, OpenMode::ReadOnly).dump(false), before);
}

// The items a list finds are the store's: a write of a batch that the disk
// could not keep is not found afterwards, as it is not in the file.
TEST_F(DiskFullTest, AWriteOfABatchTheDiskCouldNotKeepIsNotFound)
{
    FullDisk::install();
    {
        PimStore s(path("pim.sqlite"), true);
        auto items = s.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
        const auto add = [&](const QString& name) {
            auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
            c->setLastName(name);
            c->Save();
        };
        add(QStringLiteral("Kept"));
        ASSERT_TRUE(items->Find(QStringLiteral("[LastName]=\"Kept\"")));
        {
            WriteBatch batch(s.application());
            add(QStringLiteral("Ghost"));
            ASSERT_TRUE(items->Find(QStringLiteral("[LastName]=\"Ghost\"")));
            FullDisk::full = true;
            EXPECT_ANY_THROW(batch.commit());
            FullDisk::full = false;
        }
        EXPECT_FALSE(items->Find(QStringLiteral("[LastName]=\"Ghost\"")));
        EXPECT_TRUE(items->Find(QStringLiteral("[LastName]=\"Kept\"")));
        EXPECT_EQ(items->Count(), 1);
    }
    FullDisk::remove();
}

// A find whose read of the folder failed has no answer to keep: the same
// find asked again once the disk reads reads the folder and finds.
TEST_F(DiskFullTest, AFindWhoseReadFailedIsAskedAgain)
{
    FullDisk::install();
    const QString store = path("pim.sqlite");
    {
        PimStore s(store, true);
        auto items = s.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
        WriteBatch batch(s.application());
        for (int i = 0; i < 300; ++i) {
            auto c = std::dynamic_pointer_cast<ContactItem>(items->Add());
            c->setLastName(QStringLiteral("Name%1").arg(i));
            c->setCompanyName(QString(200, QLatin1Char('x')));
            c->Save();
        }
        batch.commit();
    }
    {
        PimStore s(store, OpenMode::ReadOnly);
        auto items = s.application()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(olFolderContacts)->Items();
        const QString name = QStringLiteral("[LastName]=\"Name7\"");
        // The pages past the tables' first ones hold the contacts.
        FullDisk::unreadableFrom = sqlite3_int64(32) * 4096;
        EXPECT_ANY_THROW(items->Find(name));
        FullDisk::unreadableFrom = -1;
        const auto found = items->Find(name);
        ASSERT_TRUE(found);
        EXPECT_EQ(std::dynamic_pointer_cast<ContactItem>(found)->LastName(), QStringLiteral("Name7"));
        EXPECT_FALSE(items->FindNext());
    }
    FullDisk::remove();
}

} // namespace
