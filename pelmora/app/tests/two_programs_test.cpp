// A program that shares its store and phone with another one that holds the
// store's write lock while it waits for the phone (as a second Pelmora does
// in a batch of store writes) keeps no lock of the phone while it waits for
// the store, so the two never wait on each other until the store's busy
// time runs out.

#include "program_processes.h"

#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QFile>

#include <atomic>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The other program: it holds the store's write lock, waits for the phone's
// lock as long as it takes, and once it had it commits and ends.
class OtherProgram {
public:
    OtherProgram(const QString& store, const QString& phone)
        : m_store(QFile::encodeName(store)), m_lock(QFile::encodeName(phone + QStringLiteral("/.lock")))
    {
    }
    ~OtherProgram() { stop(); }
    // Starts once it holds the store's write lock.
    bool start()
    {
        if (sqlite3_open(m_store.constData(), &m_db) != SQLITE_OK
            || sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        m_thread = std::thread([this] {
            const int fd = ::open(m_lock.constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
                m_hadPhone = true;
                ::flock(fd, LOCK_UN);
            }
            if (fd >= 0)
                ::close(fd);
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        });
        return true;
    }
    void stop()
    {
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    bool hadPhone() const { return m_hadPhone; }

private:
    QByteArray m_store;
    QByteArray m_lock;
    sqlite3* m_db = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_hadPhone{false};
};

class TwoPrograms : public programs::StateFolderTest {};

TEST_F(TwoPrograms, AWalkLetsThePhoneGoBeforeItWaitsForTheStore)
{
    const QString home = m_home.path();
    const QString storeFile = home + QStringLiteral("/pim.sqlite");
    const QString phoneDir = home + QStringLiteral("/phone");
    { outlook::PimStore store(storeFile, true); }
    rlx::PhoneImage::create(phoneDir);
    rlx::registerServer(phoneDir);
    com::ComPtr<com::IUnknown> unknown;
    com::ComPtr<rlx::IRLXFileStore> files;
    ASSERT_EQ(com::CoCreateInstance(rlx::CLSID_RLXFileStore, nullptr, com::CLSCTX_ALL, &unknown), com::S_OK);
    ASSERT_EQ(com::QueryInterface(unknown, &files), com::S_OK);
    programs::write(home + QStringLiteral("/new.vcf"),
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name;Given;;;\r\nFN:Given Name\r\nEND:VCARD\r\n");
    // The store's own wait, shortened: a walk that kept the phone would wait
    // it out and fail.
    outlook::StoreWaits waits;
    waits.busy = std::chrono::milliseconds(3000);
    outlook::setStoreWaits(waits);
    struct PutBack {
        ~PutBack()
        {
            outlook::resetStoreWaits();
            rlx::unregisterServer();
        }
    } putBack;
    OtherProgram other(storeFile, phoneDir);
    int imported = -1;
    QString error;
    try {
        // The walk holds the phone between its calls, the other program the
        // store, and it asks for the phone; then the walk writes to the store.
        rlx::ImageWalk walk;
        com::VARIANT list;
        ASSERT_EQ(files->ListFiles(QStringLiteral("\\telecom\\pb\\*.vcf"), 0, &list), com::S_OK);
        com::VariantClear(&list);
        ASSERT_TRUE(other.start());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QFile locks(QStringLiteral("/proc/locks"));
            return locks.open(QIODevice::ReadOnly) && locks.readAll().contains(" -> FLOCK");
        }));
        imported = outlook::PimStore(storeFile).importVcf(home + QStringLiteral("/new.vcf"), &error);
    } catch (...) {
        error = QStringLiteral("the write to the store failed");
    }
    other.stop();
    EXPECT_EQ(imported, 1) << error.toStdString();
    EXPECT_TRUE(other.hadPhone());
}

} // namespace
