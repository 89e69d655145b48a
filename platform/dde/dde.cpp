#include "platform/dde/dde.h"

#include "platform/system/paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtDebug>

#include <sys/socket.h>
#include <unistd.h>

namespace dde {

namespace {

// One request per connection: "EXECUTE", a blank, the topic, a tab, the
// command and a line feed, in UTF-8. The answer is "1\n" (accepted) or "0\n".
constexpr int MaxRequest = 4096;
const QByteArray Verb = QByteArrayLiteral("EXECUTE ");

bool peerUser(QLocalSocket* socket, uint32_t& uid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    uid = cred.uid;
    return true;
}

} // namespace

// One link per user, title, topic and state folder: instances that keep
// their state apart (another CORVINA_HOME) never answer each other, as
// their instance lock is per state folder too.
QString socketName(const QString& title, const QString& topic)
{
    const QString key = title + u'|' + topic + u'|' + platform::stateHome();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("corvina-dde-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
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
    const QString name = socketName(title, topic);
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
        if (!peerUser(socket, uid) || uid != m_uid) {
            ignore(socket, QStringLiteral("a command from another user (uid %1)").arg(uid));
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void Source::ignore(QLocalSocket* socket, const QString& reason)
{
    const QString line = QStringLiteral("DDE link ignored %1").arg(reason);
    if (Log)
        Log(line);
    else
        qWarning().noquote() << line;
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
    const int bar = address.lastIndexOf(u'|');
    if (bar < 0)
        return ExecuteResult::NoLink;
    QLocalSocket socket;
    socket.connectToServer(socketName(address.left(bar), address.mid(bar + 1)));
    if (!socket.waitForConnected(timeoutMs))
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
