#pragma once
// A test of the phone server on a phone image of its own: objects made with
// CoCreateInstance, and the image's files read directly.

#include "platform/com/stream.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"
#include "platform/testsupport/testenv.h"

#include <QFile>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>

namespace rlxtest {

using namespace com;

// Whether the process `pid` waits for a file lock, as the kernel lists it.
inline bool waitsForFileLock(qint64 pid)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // "<n>: -> FLOCK ADVISORY WRITE <pid> ...": a request not yet granted.
        if (words.size() > 5 && words[1] == "->" && words[2] == "FLOCK" && words[5] == QByteArray::number(pid))
            return true;
    }
    return false;
}

// Whether a program waits for the lock of the image in `dir`: it holds the
// pending byte of its lock file.
inline bool waitsForImageLock(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/.lock")).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock pending {};
    pending.l_type = F_WRLCK;
    pending.l_whence = SEEK_SET;
    pending.l_start = 0;
    pending.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &pending) == 0 && pending.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Another program's wait for the image's lock file open as `fd`, as the
// README asks of one: it holds byte 0 of the file (an open-file-description
// lock) while it waits, so that a walk holding the lock sees it.
inline bool waitForImageLock(int fd)
{
    struct flock pending {};
    pending.l_type = F_WRLCK;
    pending.l_whence = SEEK_SET;
    pending.l_start = 0;
    pending.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLKW, &pending) != 0)
        return false;
    const bool got = ::flock(fd, LOCK_EX) == 0;
    pending.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &pending);
    return got;
}

class RlxServerTest : public testsupport::TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        useImage(rlx::PhoneDescription{});
    }

    void TearDown() override
    {
        rlx::unregisterServer();
        TestEnv::TearDown();
    }

    // A fresh image in its own folder, served from now on.
    void useImage(const rlx::PhoneDescription& d)
    {
        m_dir = home() + QStringLiteral("/phone%1").arg(++m_images);
        m_image = std::make_unique<rlx::PhoneImage>(rlx::PhoneImage::create(m_dir, d));
        rlx::registerServer(m_dir);
        rlx::clearCallLog();
    }

    template <class I> ComPtr<I> make(const CLSID& clsid)
    {
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &unknown), S_OK);
        ComPtr<I> out;
        EXPECT_EQ(QueryInterface(unknown, &out), S_OK);
        return out;
    }
    // A phone object on the phone's port.
    ComPtr<rlx::IATC> phone()
    {
        auto atc = make<rlx::IATC>(rlx::CLSID_ATCPhone);
        EXPECT_EQ(atc->SetPort(QStringLiteral("COM1")), S_OK);
        return atc;
    }
    ComPtr<rlx::IRLXFileStore> store() { return make<rlx::IRLXFileStore>(rlx::CLSID_RLXFileStore); }

    QByteArray file(const QString& relative) const
    {
        QFile f(m_dir + u'/' + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray info() const { return file(QStringLiteral("telecom/pb/info.log")); }
    static QByteArray bookInfo(int total, int last, int maximum = 250)
    {
        return QStringLiteral("MANU:Orvanta\r\nMOD:M62\r\nMAXIMUM-RECORDS:%1\r\nTOTAL-RECORDS:%2\r\nLAST-"
                              "USED-INDEX:%3\r\n")
            .arg(maximum)
            .arg(total)
            .arg(last)
            .toLatin1();
    }

    static HRESULT write(rlx::IRLXFileStore& s, const QString& path, const QByteArray& bytes)
    {
        return s.WriteFile(path, variantFromBytes(bytes), 0);
    }
    // The names of a listing, or the failure.
    static QStringList list(rlx::IRLXFileStore& s, const QString& mask, HRESULT* result = nullptr)
    {
        VARIANT v;
        const HRESULT r = s.ListFiles(mask, 0, &v);
        if (result)
            *result = r;
        QStringList names;
        if (Failed(r))
            return names;
        EXPECT_EQ(v.vt, VT_ARRAY | VT_VARIANT);
        EXPECT_EQ(SafeArrayGetDim(v.parray), 2u);
        int32_t upper = 0;
        EXPECT_EQ(SafeArrayGetUBound(v.parray, 1, &upper), S_OK);
        for (int32_t row = 0; row <= upper; ++row) {
            const int32_t at[2] = {row, 0};
            VARIANT name;
            EXPECT_EQ(SafeArrayGetElement(v.parray, at, &name), S_OK);
            EXPECT_EQ(name.vt, VT_BSTR);
            names << name.bstrVal;
        }
        return names;
    }

    QString m_dir;
    std::unique_ptr<rlx::PhoneImage> m_image;
    int m_images = 0;
};

} // namespace rlxtest
