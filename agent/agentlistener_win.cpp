#include "agent/agentlistener.h"

#include <QLocalServer>
#include <QLocalSocket>

// A named pipe server takes each connection on a pipe instance made in
// advance, so no accept can fail for want of a descriptor.
struct AgentListener::Private {
    QLocalServer server;
};

AgentListener::AgentListener(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    connect(&d->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = d->server.nextPendingConnection()) {
            socket->setParent(nullptr);
            emit connected(socket);
        }
    });
}

AgentListener::~AgentListener()
{
    close();
}

bool AgentListener::listen(const QString &path, QString &error)
{
    QLocalServer::removeServer(path);
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(path)) {
        error = d->server.errorString();
        return false;
    }
    return true;
}

void AgentListener::close()
{
    d->server.close();
}
