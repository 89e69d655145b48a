// The store's exchange at its limits: a disk that fills up during an import,
// and a line of megabytes, read in time that grows with its length only.

#include "platform/errors/vberror.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/testsupport/testenv.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

namespace {

using namespace outlook;

// A file system whose disk can be made full: SQLite's own files with a write
// that fails as a full disk does while `full` is set.
// The real methods of a kind of file (database, journal, log), and the same
// with the failing write.
struct FileKind {
    const sqlite3_io_methods* real = nullptr;
    sqlite3_io_methods ours{};
};

struct FullDisk {
    static inline std::atomic<bool> full{false};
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
            }
            if (k.real == f->pMethods) {
                f->pMethods = &k.ours;
                break;
            }
        }
        return rc;
    }
    static void install()
    {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "fulldisk";
        vfs.xOpen = &FullDisk::open;
        sqlite3_vfs_register(&vfs, 1);
    }
    static void remove()
    {
        sqlite3_vfs_unregister(&vfs);
        full = false;
    }
};

class ExchangeLimitsTest : public testsupport::TestEnv {
protected:
    QString path(const char* name) const { return home() + u'/' + QLatin1String(name); }
    void write(const QString& file, const QByteArray& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ExchangeLimitsTest, AFullDiskIsNamedAndTheStoreKeepsWhatItHad)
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

// The time to read a file of one line of 10 MB against a file of the same
// size in ten lines of 1 MB: about 1 when reading is linear in a line's
// length, about 10 when it grows with its square (as libical's own line
// reader does: 10 MB took 55 s there).
TEST_F(ExchangeLimitsTest, ALongLineTakesTimeInProportionToItsLength)
{
    constexpr int kMega = 1 << 20;
    struct Format {
        const char* name;
        QByteArray (*file)(int lines, int length);
        int (PimStore::*import)(const QString&, QString*, PimStore::ImportCounts*);
    };
    const Format formats[] = {
        {"ics",
         [](int lines, int length) {
             QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
             for (int i = 0; i < lines; ++i)
                 out += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "\r\nDTSTART:20260301T100000\r\nSUMMARY:"
                        + QByteArray(length, 'a') + "\r\nEND:VEVENT\r\n";
             return out + "END:VCALENDAR\r\n";
         },
         &PimStore::importIcs},
        {"vcf",
         [](int lines, int length) {
             QByteArray out;
             for (int i = 0; i < lines; ++i)
                 out += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + QByteArray(length, 'a') + "\r\nEND:VCARD\r\n";
             return out;
         },
         &PimStore::importVcf},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const QString one = path("one.txt"), ten = path("ten.txt");
        write(one, f.file(1, 10 * kMega));
        write(ten, f.file(10, kMega));
        auto fastest = [&](const QString& file, int entries) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int run = 0; run < 2; ++run) {
                const QString store = path("run.sqlite");
                QFile::remove(store);
                PimStore s(store, true);
                QString error;
                QElapsedTimer clock;
                clock.start();
                EXPECT_EQ((s.*f.import)(file, &error, nullptr), entries) << error.toStdString();
                best = std::min(best, clock.nsecsElapsed());
            }
            return double(best);
        };
        const double ratio = fastest(one, 1) / fastest(ten, 10);
        EXPECT_LT(ratio, 4.0);
    }
}

} // namespace
