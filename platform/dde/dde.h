#pragma once
// The link between two instances of the program: a source window with a link
// topic listens on a local socket named from its title and the topic; a
// client sends it one execute command addressed as "title|topic".
//
// The socket lives in a folder only the current user can enter: the user's
// runtime folder ($XDG_RUNTIME_DIR), else a folder of ours made with mode
// 0700 in the temporary folder, else one in the state folder; a folder
// another user owns or can enter is never used, so no one else can bind the
// name first or reach the socket. Both ends also check the peer's user id
// (SO_PEERCRED): a command from another user, a source run by another user,
// or a message that is not a well-formed execute request is ignored and
// logged. "The user" is the effective one throughout: it owns the folders
// and sockets the process makes, and it is what the peer check reports.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace dde {

// The folder of the link sockets (see above); empty when no private folder
// can be had, and then no link is made.
QString socketFolder();
// The socket of a source (per user and state folder, so instances of two
// users or two state folders never meet); empty without a socket folder.
QString socketPath(const QString& title, const QString& topic);
// True when the peer on the local socket `descriptor` runs as `uid`.
bool peerIs(qintptr descriptor, uint32_t uid);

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
    // The user id whose commands are served (default: this process's effective user).
    void setServedUser(uint32_t uid) { m_uid = uid; }

private:
    class Link;

    void accept();
    void read(Link* link);
    void ignore(Link* link, const QString& reason);
    void report(const QString& line);

    // The listening socket, its file and what tells of a new link.
    int m_listener = -1;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_incoming;
    // The links still waiting for their command (each a Link).
    std::vector<QPointer<QObject>> m_waiting;
    QString m_topic;
    uint32_t m_uid;
};

enum class ExecuteResult { Accepted, Refused, NoLink };

// Sends `command` to the source addressed as "title|topic" and waits up to
// `timeoutMs` for its answer. A source that does not run as `sourceUser`
// (default: this process's effective user) gets nothing: NoLink.
ExecuteResult execute(const QString& address, const QString& command, int timeoutMs = 5000);
ExecuteResult execute(const QString& address, const QString& command, int timeoutMs, uint32_t sourceUser);

} // namespace dde
