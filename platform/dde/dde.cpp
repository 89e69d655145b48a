#include "platform/dde/dde.h"

#include "platform/system/paths.h"
#include "platform/system/private_folder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dde {

namespace {

// One request per connection: "EXECUTE", a blank, the topic, a tab, the
// command and a line feed, in UTF-8. The answer is "1\n" (accepted) or "0\n".
constexpr int MaxRequest = 4096;
const QByteArray Verb = QByteArrayLiteral("EXECUTE ");

bool peerUser(qintptr descriptor, uint32_t& uid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    uid = cred.uid;
    return true;
}

// A folder that is ours alone (platform::isPrivateFolder). With `make` a
// missing one is made so first.
bool privateFolder(const QString& path, bool make)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    if (make && ::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return platform::isPrivateFolder(path);
}

// The longest socket path a local socket takes (sun_path, with its NUL).
constexpr qsizetype kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
// The socket's file name: "corvina-dde-" and 16 hex digits.
constexpr qsizetype kSocketFileName = 28;

// The address of the socket file at `path`; false when the path is too long.
bool addressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.size() > kMaxSocketPath)
        return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Milliseconds left until `deadline`, at least 1 while any are left.
int remainingMs(const QDeadlineTimer& deadline)
{
    return deadline.hasExpired() ? 0 : int(std::clamp<qint64>(deadline.remainingTime(), 1, 60000));
}

// Waits until `fd` is ready for `events`; false at the deadline or on an error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = remainingMs(deadline);
        if (ms == 0)
            return false;
        const int ready = ::poll(&p, 1, ms);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// A link to the socket file at `path`, non-blocking; -1 when no one listens
// there before the deadline. A listener whose queue is full is asked again.
int connectTo(const QString& path, const QDeadlineTimer& deadline)
{
    sockaddr_un address{};
    if (!addressOf(path, &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN && remainingMs(deadline) > 0) {
            ::poll(nullptr, 0, std::min(10, remainingMs(deadline)));
            continue;
        }
        ::close(fd);
        return -1;
    }
}

enum class Arrived { Open, Closed };

// Reads what has arrived on `fd` into `into` while it holds at most `limit`
// bytes: Open while the link may bring more, Closed at its end or on an error.
Arrived readArrived(int fd, QByteArray& into, qsizetype limit)
{
    char chunk[1024];
    while (into.size() <= limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN ? Arrived::Open : Arrived::Closed;
    }
    return Arrived::Open;
}

// Writes all of `bytes` before the deadline.
bool writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

} // namespace

QString socketFolder()
{
    // The runtime folder is the system's to make; the others are ours.
    const struct {
        QString path;
        bool ours;
    } candidates[] = {
        {qEnvironmentVariable("XDG_RUNTIME_DIR"), false},
        {QDir::tempPath() + QStringLiteral("/corvina-%1").arg(::geteuid()), true},
        {platform::stateHome() + QStringLiteral("/run"), true},
    };
    for (const auto& c : candidates) {
        if (c.path.isEmpty() || QFile::encodeName(c.path).size() + 1 + kSocketFileName > kMaxSocketPath)
            continue;
        if (c.ours)
            QDir().mkpath(QFileInfo(c.path).absolutePath());
        if (privateFolder(c.path, c.ours))
            return c.path;
    }
    return QString();
}

// One link per user, title, topic and state folder: instances that keep
// their state apart (another CORVINA_HOME) never answer each other, as
// their instance lock is per state folder too.
QString socketPath(const QString& title, const QString& topic)
{
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return QString();
    const QString key = title + u'|' + topic + u'|' + platform::stateHome();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/corvina-dde-") + QString::fromLatin1(hash);
}

bool peerIs(qintptr descriptor, uint32_t uid)
{
    uint32_t peer = 0;
    return peerUser(descriptor, peer) && peer == uid;
}

// One accepted link: its socket, closed with it, and what has come in.
class Source::Link : public QObject {
public:
    explicit Link(int fd) : fd(fd), readable(fd, QSocketNotifier::Read) {}
    ~Link() override
    {
        readable.setEnabled(false); // before its socket goes
        ::close(fd);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Reads what has arrived (up to one byte past the longest request);
    // false once the peer has closed the link or it failed.
    bool fill() { return readArrived(fd, received, MaxRequest) == Arrived::Open; }
    // Ends the link after the answer (none when empty); the object goes
    // when the event loop next runs.
    void finish(const QByteArray& answer)
    {
        readable.setEnabled(false);
        if (!answer.isEmpty())
            writeAll(fd, answer, QDeadlineTimer(1000));
        ::shutdown(fd, SHUT_RDWR);
        deleteLater();
    }

    const int fd;
    QSocketNotifier readable;
    QByteArray received;
};

Source::Source() : m_uid(::geteuid()) {}

Source::~Source()
{
    close();
}

bool Source::listen(const QString& title, const QString& topic)
{
    close();
    m_topic = topic;
    const QString name = socketPath(title, topic);
    if (name.isEmpty()) {
        report(QStringLiteral("DDE link not made: no folder that only this user can enter for its socket"));
        return false;
    }
    sockaddr_un address{};
    if (!addressOf(name, &address))
        return false;
    // A socket file left by a crashed instance answers no one: take it over.
    if (const int live = connectTo(name, QDeadlineTimer(200)); live >= 0) {
        ::close(live);
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    ::unlink(native.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Only this user may use the socket (its folder lets no one else in).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(native.constData(), 0600) != 0 || ::listen(fd, 50) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_path = name;
    m_incoming = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_incoming.get(), &QSocketNotifier::activated, this, &Source::accept);
    return true;
}

void Source::close()
{
    if (m_listener < 0)
        return;
    m_incoming.reset();
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
    // Links still waiting for their command go with the source; one whose
    // command is running (the command may close the source) still answers.
    for (const QPointer<QObject>& waiting : std::exchange(m_waiting, {}))
        if (waiting)
            static_cast<Link*>(waiting.data())->finish(QByteArray());
}

bool Source::isListening() const
{
    return m_listener >= 0;
}

void Source::accept()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        auto* link = new Link(fd);
        std::erase_if(m_waiting, [](const QPointer<QObject>& p) { return p.isNull(); });
        m_waiting.emplace_back(link);
        uint32_t uid = 0;
        if (!peerUser(fd, uid) || uid != m_uid) {
            ignore(link, QStringLiteral("a command from another user (uid %1)").arg(uid));
            continue;
        }
        connect(&link->readable, &QSocketNotifier::activated, this, [this, link] { read(link); });
        read(link);
    }
}

void Source::report(const QString& line)
{
    if (Log)
        Log(line);
    else
        std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
}

void Source::ignore(Link* link, const QString& reason)
{
    report(QStringLiteral("DDE link ignored %1").arg(reason));
    link->finish(QByteArray());
}

void Source::read(Link* link)
{
    const bool open = link->fill();
    if (link->received.size() > MaxRequest) {
        ignore(link, QStringLiteral("a message longer than %1 bytes").arg(MaxRequest));
        return;
    }
    const qsizetype end = link->received.indexOf('\n');
    if (end < 0) {
        if (!open)
            link->finish(QByteArray());
        return;
    }
    const QByteArray line = link->received.left(end);
    const qsizetype tab = line.indexOf('\t');
    if (!line.startsWith(Verb) || tab < 0) {
        ignore(link, QStringLiteral("a malformed message"));
        return;
    }
    const QString topic = QString::fromUtf8(line.mid(Verb.size(), tab - Verb.size()));
    const QString command = QString::fromUtf8(line.mid(tab + 1));
    if (topic.compare(m_topic, Qt::CaseInsensitive) != 0) {
        ignore(link, QStringLiteral("a message for the topic \"%1\"").arg(topic));
        return;
    }
    // The command may close the source (the window unloads): the link
    // waits no longer and answers whatever happens to the source.
    std::erase(m_waiting, QPointer<QObject>(link));
    link->readable.setEnabled(false);
    int16_t cancel = -1;
    if (LinkExecute)
        LinkExecute(command, cancel);
    link->finish(cancel == 0 ? QByteArrayLiteral("1\n") : QByteArrayLiteral("0\n"));
}

ExecuteResult execute(const QString& address, const QString& command, int timeoutMs)
{
    return execute(address, command, timeoutMs, ::geteuid());
}

ExecuteResult execute(const QString& address, const QString& command, int timeoutMs, uint32_t sourceUser)
{
    const int bar = address.lastIndexOf(u'|');
    if (bar < 0)
        return ExecuteResult::NoLink;
    const QString path = socketPath(address.left(bar), address.mid(bar + 1));
    if (path.isEmpty())
        return ExecuteResult::NoLink;
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = connectTo(path, deadline);
    if (fd < 0)
        return ExecuteResult::NoLink;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A command goes only to a source of the user's own.
    if (!peerIs(fd, sourceUser))
        return ExecuteResult::NoLink;
    const QByteArray request = Verb + address.mid(bar + 1).toUtf8() + '\t' + command.toUtf8() + '\n';
    if (!writeAll(fd, request, deadline))
        return ExecuteResult::NoLink;
    // The source answers and closes at once: read until the answer's line
    // is in.
    QByteArray answer;
    for (;;) {
        const Arrived arrived = readArrived(fd, answer, MaxRequest);
        if (answer.contains('\n'))
            break;
        if (arrived == Arrived::Closed || !waitFor(fd, POLLIN, deadline))
            return ExecuteResult::NoLink;
    }
    return answer.startsWith('1') ? ExecuteResult::Accepted : ExecuteResult::Refused;
}

} // namespace dde
