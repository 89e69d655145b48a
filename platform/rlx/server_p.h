#pragma once
// What every server object shares: the image it serves, the generation of
// the server it belongs to, its thread, and the steps before each call.

#include "platform/com/errorinfo.h"
#include "platform/com/variant.h"
#include "platform/rlx/faultplan_p.h"
#include "platform/rlx/image_p.h"
#include "platform/rlx/rlx.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <memory>
#include <new>
#include <optional>
#include <thread>

namespace rlx::detail {

// The phone image a registration of the server serves. Another phone put on
// the same server (servePhone) is what every object of the registration
// reaches from then on, as a real server reaches the phone on its port.
class ServedPhone {
public:
    explicit ServedPhone(QString dir) : m_dir(std::move(dir)) {}
    QString dir() const
    {
        QMutexLocker guard(&m_mutex);
        return m_dir.isEmpty() ? defaultImageDir() : m_dir;
    }
    void setDir(const QString& dir)
    {
        QMutexLocker guard(&m_mutex);
        m_dir = dir;
    }

private:
    mutable QMutex m_mutex;
    QString m_dir;
};
using Served = std::shared_ptr<const ServedPhone>;

// The phone image the present registration serves.
QString servedImageDir();

// The server's objects.
com::ComPtr<com::IUnknown> newAtcPhone(const Served& served, std::optional<int32_t> generation);
com::ComPtr<com::IUnknown> newPorts(const Served& served, std::optional<int32_t> generation);
com::ComPtr<com::IUnknown> newFileStore(const Served& served, std::optional<int32_t> generation);

// A call's arguments as the log shows them, put into words only when the
// log is read: a text as given, or a path in quotes with a number after it.
struct LogArguments {
    LogArguments(QString given = {}) : text(std::move(given)) {}
    static LogArguments quotedPath(QString path, std::optional<int32_t> number = std::nullopt)
    {
        LogArguments a(std::move(path));
        a.quoted = true;
        a.number = number;
        return a;
    }
    QString words() const;

    QString text;
    bool quoted = false;
    std::optional<int32_t> number;
};

// method: a name with static storage (kept until the log is read).
void logCall(int position, const char* method, LogArguments arguments, com::HRESULT result);

// After a call of the image `dir` failed with `result`: where the disk
// that holds the image is full and the call set no error information, the
// full disk is the reason it gets, with what to do.
void tellFullDisk(const QString& dir, com::HRESULT result);

// Argument texts of the call log.
QString quoted(const QString& text);
QString describe(const com::VARIANT& v);

class ServerObject {
protected:
    // generation: the image's generation at creation; none when no image
    // existed then (the first call that finds one binds the object to it,
    // as does the first call after another phone was put on the server).
    ServerObject(Served served, std::optional<int32_t> generation)
        : m_served(std::move(served)), m_dir(m_served->dir()), m_generation(generation),
          m_thread(std::this_thread::get_id())
    {
    }

    // One call: the thread, the image, the server's generation and the fault
    // plan are checked in that order, then body(session) runs under the
    // image's lock; the call is logged.
    template <class Body>
    com::HRESULT call(int position, const char* method, LogArguments arguments, FaultCall fault, Body body)
    {
        fault.method = QLatin1StringView(method);
        // Each call starts without error information; the server sets it
        // where it can say in words what stands in the way: no mobile, a
        // port it does not have or that no mobile answers on, a phone.ini
        // it cannot use.
        com::SetErrorInfo(std::nullopt);
        const com::HRESULT result = run(fault, body);
        logCall(position, method, std::move(arguments), result);
        return result;
    }

private:
    template <class Body> com::HRESULT run(const FaultCall& fault, Body& body)
    {
        if (std::this_thread::get_id() != m_thread)
            return com::RPC_E_WRONG_THREAD;
        try {
            if (QString dir = m_served->dir(); dir != m_dir) {
                m_dir = std::move(dir);
                m_generation.reset();
            }
            // A session of a walk that finds, before its first change, that
            // the lock file it holds was replaced has changed nothing: it runs
            // again under the new file's lock.
            try {
                return inSession(fault, body, true);
            } catch (const LockFileReplaced&) {
                com::SetErrorInfo(std::nullopt);
                return inSession(fault, body, false);
            }
        } catch (const std::bad_alloc&) {
            return com::E_OUTOFMEMORY;
        } catch (...) {
            return com::E_FAIL;
        }
    }
    template <class Body> com::HRESULT inSession(const FaultCall& fault, Body& body, bool mayRunAgain)
    {
        ImageSession session(m_dir, mayRunAgain);
        if (const com::HRESULT ready = session.ready(); ready != com::S_OK)
            return ready;
        const int32_t generation = session.generation();
        if (!m_generation)
            m_generation = generation;
        else if (*m_generation != generation)
            return com::RPC_S_SERVER_UNAVAILABLE;
        const com::HRESULT planned = checkCallFaults(session, fault);
        if (planned != com::S_OK)
            return planned;
        const com::HRESULT result = body(session);
        tellFullDisk(m_dir, result);
        return result;
    }
    Served m_served;
    QString m_dir;
    std::optional<int32_t> m_generation;
    std::thread::id m_thread;
};

} // namespace rlx::detail
