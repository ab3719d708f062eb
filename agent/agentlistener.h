#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

// The agent's listening socket. A connection that cannot be accepted (the
// open-file limit reached) leaves it listening: the owner is told and may
// free a descriptor; when it frees none the connection is taken with a
// descriptor kept in reserve, told why and closed. Qt's own server closes and
// deletes its socket for good on the first such failure.
class AgentListener : public QObject {
    Q_OBJECT

public:
    explicit AgentListener(QObject *parent = nullptr);
    ~AgentListener() override;

    // Listens on the path, replacing a stale socket; only the user may connect.
    bool listen(const QString &path, QString &error);
    // Stops listening and removes the socket.
    void close();

    // Accepting waits this long when not even the reserve is left.
    static constexpr int acceptPauseMs = 200;

signals:
    // A new connection, owned by the receiver.
    void connected(QLocalSocket *socket);
    // No descriptor was free for a waiting connection.
    void acceptFailed(const QString &reason);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
