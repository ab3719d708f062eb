#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

// The agent's listening socket. A connection that cannot be accepted (the
// open-file limit reached) leaves it listening: the owner is told, may free a
// descriptor, and accepting goes on; Qt's own server closes and deletes its
// socket for good on the first such failure.
class AgentListener : public QObject {
    Q_OBJECT

public:
    explicit AgentListener(QObject *parent = nullptr);
    ~AgentListener() override;

    // Listens on the path, replacing a stale socket; only the user may connect.
    bool listen(const QString &path, QString &error);
    // Stops listening and removes the socket.
    void close();

    // A failed accept is tried again after this pause, unless the owner freed
    // a descriptor when told.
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
