#include "platform/dde/dde.h"

#include "platform/system/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtDebug>

#include <cerrno>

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

// A folder that is ours alone: a real folder (no link), owned by this user,
// that no one else may enter or list. With `make` a missing one is made so.
bool privateFolder(const QString& path, bool make)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (make && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

// The longest socket path a local socket takes (sun_path, with its NUL).
constexpr qsizetype kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
// The socket's file name: "corvina-dde-" and 16 hex digits.
constexpr qsizetype kSocketFileName = 28;

} // namespace

QString socketFolder()
{
    // The runtime folder is the system's to make; the others are ours.
    const struct {
        QString path;
        bool ours;
    } candidates[] = {
        {qEnvironmentVariable("XDG_RUNTIME_DIR"), false},
        {QDir::tempPath() + QStringLiteral("/corvina-%1").arg(::getuid()), true},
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

Source::Source() : m_uid(getuid()) {}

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
    // A socket file left by a crashed instance answers no one: take it over.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &Source::accept);
    if (!m_server->listen(name)) {
        m_server.reset();
        return false;
    }
    return true;
}

void Source::close()
{
    if (m_server)
        m_server->close();
    m_server.reset();
}

bool Source::isListening() const
{
    return m_server && m_server->isListening();
}

void Source::accept()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // A command may close the source (the window unloads): the link
        // stays until its answer is out.
        socket->setParent(nullptr);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        uint32_t uid = 0;
        if (!peerUser(socket->socketDescriptor(), uid) || uid != m_uid) {
            ignore(socket, QStringLiteral("a command from another user (uid %1)").arg(uid));
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void Source::report(const QString& line)
{
    if (Log)
        Log(line);
    else
        qWarning().noquote() << line;
}

void Source::ignore(QLocalSocket* socket, const QString& reason)
{
    report(QStringLiteral("DDE link ignored %1").arg(reason));
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void Source::read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > MaxRequest) {
        ignore(socket, QStringLiteral("a message longer than %1 bytes").arg(MaxRequest));
        return;
    }
    if (!socket->canReadLine())
        return;
    QByteArray line = socket->readLine(MaxRequest);
    line.chop(1);
    const int tab = line.indexOf('\t');
    if (!line.startsWith(Verb) || tab < 0) {
        ignore(socket, QStringLiteral("a malformed message"));
        return;
    }
    const QString topic = QString::fromUtf8(line.mid(Verb.size(), tab - Verb.size()));
    const QString command = QString::fromUtf8(line.mid(tab + 1));
    if (topic.compare(m_topic, Qt::CaseInsensitive) != 0) {
        ignore(socket, QStringLiteral("a message for the topic \"%1\"").arg(topic));
        return;
    }
    int16_t cancel = -1;
    QPointer<QLocalSocket> alive(socket);
    if (LinkExecute)
        LinkExecute(command, cancel);
    if (!alive)
        return;
    socket->write(cancel == 0 ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
}

ExecuteResult execute(const QString& address, const QString& command, int timeoutMs)
{
    return execute(address, command, timeoutMs, ::getuid());
}

ExecuteResult execute(const QString& address, const QString& command, int timeoutMs, uint32_t sourceUser)
{
    const int bar = address.lastIndexOf(u'|');
    if (bar < 0)
        return ExecuteResult::NoLink;
    const QString path = socketPath(address.left(bar), address.mid(bar + 1));
    if (path.isEmpty())
        return ExecuteResult::NoLink;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return ExecuteResult::NoLink;
    // A command goes only to a source of the user's own.
    if (!peerIs(socket.socketDescriptor(), sourceUser))
        return ExecuteResult::NoLink;
    QByteArray request = Verb + address.mid(bar + 1).toUtf8() + '\t' + command.toUtf8() + '\n';
    socket.write(request);
    socket.flush();
    // The source answers and closes at once: read until the answer's line
    // is in, whatever the state of the link meanwhile.
    QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired())
            return ExecuteResult::NoLink;
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))) && !socket.canReadLine())
            return ExecuteResult::NoLink;
    }
    return socket.readLine().startsWith('1') ? ExecuteResult::Accepted : ExecuteResult::Refused;
}

} // namespace dde
