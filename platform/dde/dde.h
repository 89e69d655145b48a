#pragma once
// The link between two instances of the program: a source window with a link
// topic listens on a local socket named from its title and the topic; a
// client sends it one execute command addressed as "title|topic".
//
// The socket can be reached by the current user only, and the source also
// checks the peer's user id: a command from another user, or a message that
// is not a well-formed execute request, is ignored and logged.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace dde {

// The socket name of a source (per user, so instances of two users never meet).
QString socketName(const QString& title, const QString& topic);

class Source : public QObject {
    Q_OBJECT
public:
    Source();
    ~Source() override;

    // Starts listening as `title` with `topic`; false when the name is taken
    // by a live source or the socket cannot be made.
    bool listen(const QString& title, const QString& topic);
    void close();
    bool isListening() const;

    // An execute command arrived; Cancel comes in True (-1, refused) and the
    // handler sets it to False (0) to accept the command.
    std::function<void(const QString& command, int16_t& Cancel)> LinkExecute;
    // Where ignored messages are logged (default: the Qt warning log).
    std::function<void(const QString& reason)> Log;
    // The user id whose commands are served (default: this process's user).
    void setServedUser(uint32_t uid) { m_uid = uid; }

private:
    void accept();
    void read(QLocalSocket* socket);
    void ignore(QLocalSocket* socket, const QString& reason);

    std::unique_ptr<QLocalServer> m_server;
    QString m_topic;
    uint32_t m_uid;
};

enum class ExecuteResult { Accepted, Refused, NoLink };

// Sends `command` to the source addressed as "title|topic" and waits up to
// `timeoutMs` for its answer.
ExecuteResult execute(const QString& address, const QString& command, int timeoutMs = 5000);

} // namespace dde
