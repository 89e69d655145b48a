// Registration of the server's classes and the port list.

#include "platform/rlx/rlx.h"
#include "platform/rlx/server_p.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>

#include <sys/statvfs.h>

namespace rlx {

namespace detail {

namespace {

// The one call runs through ServerObject::call, so the thread, generation and fault plan checks
// come before its body, and its result is logged whatever it is.
class Ports final : public IRLXPorts, private ServerObject {
public:
    Ports(const Served& served, std::optional<int32_t> generation) : ServerObject(served, generation) {}

    HRESULT GetPortList(BSTR* ports, int32_t flags, int32_t* count) override
    {
        // The null check sits inside the body, so a null pointer is refused only after the shared
        // checks, and the refusal is logged. The caller gets the "ports" text as it stands, while
        // the count leaves out blank names: "A; ;B;" splits into four pieces and counts as 2.
        return call(8, "GetPortList", QString::number(flags), {}, [&](ImageSession& s) {
            if (!ports || !count)
                return com::E_POINTER;
            *ports = s.settings().text(QStringLiteral("ports"));
            int32_t n = 0;
            for (const QString& name : ports->split(u';'))
                if (!name.trimmed().isEmpty())
                    ++n;
            *count = n;
            return com::S_OK;
        });
    }
};

using Maker = com::ComPtr<com::IUnknown> (*)(const Served&, std::optional<int32_t>);

// The phone of the present registration.
std::shared_ptr<ServedPhone>& servedNow()
{
    // Replacing this pointer does not end the earlier ServedPhone: factories and objects made with
    // it hold their own reference.
    static std::shared_ptr<ServedPhone> served;
    return served;
}

// Creation: the plan may refuse it; an object remembers the server
// generation it belongs to.
com::ClassFactory factory(const Served& served, const QString& className, Maker make)
{
    // The captures are copies, so the factory can be called long after registration. Exceptions
    // are turned into result codes here and do not reach the caller.
    return [served, className, make](com::ComPtr<com::IUnknown>* out) -> com::HRESULT {
        if (!out)
            return com::E_POINTER;
        // Cleared first, so that a refused or failed creation leaves the caller no old object.
        out->reset();
        try {
            const QString dir = served->dir();
            std::optional<int32_t> generation;
            {
                // The inner braces end the session before make runs. Without a usable image the
                // generation stays empty, and ServerObject takes it from the first call that gets
                // that far.
                ImageSession session(dir);
                // An image that can't be locked is left alone; its calls fail.
                if (session.exists() && session.locked()) {
                    const com::HRESULT planned = checkCreateFaults(session, className);
                    if (planned != com::S_OK)
                        return planned;
                    generation = session.generation();
                }
            }
            *out = make(served, generation);
            return com::S_OK;
        } catch (const std::bad_alloc&) {
            return com::E_OUTOFMEMORY;
        } catch (...) {
            return com::E_FAIL;
        }
    };
}

} // namespace

void tellFullDisk(const QString& dir, com::HRESULT result)
{
    // A write that failed: the phone's own failure, or a file refused.
    if (result != code::PHONEFAILURE && result != com::E_ACCESSDENIED)
        return;
    // Reading COM's error information also takes it away, so what the call set itself is put back
    // and wins over the full disk.
    if (auto info = com::GetErrorInfo()) {
        com::SetErrorInfo(std::move(info));
        return;
    }
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(dir).constData(), &disk) != 0)
        return;
    // Less than a file of the phone's needs is a full disk.
    const quint64 free = quint64(disk.f_bavail) * disk.f_frsize;
    // For example, 15 free blocks of 4096 bytes are 61440, below 65536, and count as full; 16
    // blocks do not.
    if (free >= 64 * 1024)
        return;
    com::SetErrorInfo(com::ErrorInfo{
        QStringLiteral("The disk that holds the phone image %1 is full (%2 bytes free): what was to be written did "
                       "not fit. Free some space on it, then sync again.")
            .arg(dir)
            .arg(free),
        QStringLiteral("RLX")});
}

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Two bytes 0A FF read "bytes(2:0aff)", and 33 bytes read "bytes(33)". A value that gives no bytes
// shows just its type in hexadecimal.
QString describe(const com::VARIANT& v)
{
    if (v.vt == com::VT_EMPTY)
        return QStringLiteral("empty");
    QByteArray bytes;
    // Short arrays (SMS validity) show their bytes, long ones (pictures)
    // their size.
    if (com::bytesFromVariant(v, &bytes)) {
        if (bytes.size() <= 32)
            return QStringLiteral("bytes(%1:%2)").arg(bytes.size()).arg(QString::fromLatin1(bytes.toHex()));
        return QStringLiteral("bytes(%1)").arg(bytes.size());
    }
    return QStringLiteral("vt=0x%1").arg(v.vt, 0, 16);
}

com::ComPtr<com::IUnknown> newPorts(const Served& served, std::optional<int32_t> generation)
{
    return std::make_shared<Ports>(served, generation);
}

QString servedImageDir()
{
    const auto& served = servedNow();
    return served ? served->dir() : defaultImageDir();
}

} // namespace detail

void registerServer(const QString& imageDir, const QString& program)
{
    // The three factories share this one ServedPhone, so a single setDir reaches the objects of
    // all three classes.
    auto served = std::make_shared<detail::ServedPhone>(imageDir);
    detail::servedNow() = served;
    com::RegisterClassObject(CLSID_ATCPhone, QStringLiteral("RLX.ATCPhone"),
                             detail::factory(served, QStringLiteral("ATCPhone"), detail::newAtcPhone), program);
    com::RegisterClassObject(CLSID_RLXPorts, QStringLiteral("RLX.RLXPorts"),
                             detail::factory(served, QStringLiteral("RLXPorts"), detail::newPorts), program);
    com::RegisterClassObject(CLSID_RLXFileStore, QStringLiteral("RLX.FileStore"),
                             detail::factory(served, QStringLiteral("RLXFileStore"), detail::newFileStore),
                             program);
}

void servePhone(const QString& imageDir)
{
    // Both are checked because unregisterServer leaves servedNow() set: the pointer alone does not
    // show that a registration stands.
    if (!registeredProgram() || !detail::servedNow()) {
        registerServer(imageDir);
        return;
    }
    // Living objects notice at their next call, when run() compares the folder with its own copy
    // and drops the old generation.
    detail::servedNow()->setDir(imageDir);
}

std::optional<QString> registeredProgram()
{
    // One class answers for all three, as they are registered and revoked together.
    return com::RegisteredServerPath(CLSID_RLXFileStore);
}

void unregisterServer()
{
    com::RevokeClassObject(CLSID_ATCPhone);
    com::RevokeClassObject(CLSID_RLXPorts);
    com::RevokeClassObject(CLSID_RLXFileStore);
}

QString imageDirIn(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("phone"));
}

QString defaultImageDir()
{
    return imageDirIn(platform::stateHome());
}

} // namespace rlx
