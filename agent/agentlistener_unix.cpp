#include "agent/agentlistener.h"

#include <QDebug>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connections taken in one turn of the event loop; the rest wait for the next.
constexpr int acceptsPerTurn = 64;
// A refused connection is closed once its request has come, or after this.
constexpr int refusalGraceMs = 1000;

bool isOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

int accept(int listening)
{
    return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

// Linux takes the new descriptor before it looks for a connection: at the
// limit accept() fails though none waits, which must not cost a client.
bool hasWaitingConnection(int listening)
{
    pollfd entry { listening, POLLIN, 0 };
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

int openReserve()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

struct AgentListener::Private {
    int descriptor = -1;
    QByteArray path;
    ino_t inode = 0;
    QSocketNotifier *notifier = nullptr;
    int reserve = -1; // a descriptor held back for refusing at the limit
    int refused = -1; // the connection told it was refused, until it has spoken
    QSocketNotifier *refusedNotifier = nullptr;
    quint64 refusals = 0;

    bool refuseOne(AgentListener *owner);
    void endRefusal();
};

AgentListener::AgentListener(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
}

AgentListener::~AgentListener()
{
    close();
}

bool AgentListener::listen(const QString &path, QString &error)
{
    close();
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof address.sun_path) {
        error = QStringLiteral("소켓 경로가 너무 깁니다: %1").arg(path);
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Only a socket left by a dead agent is replaced (the caller holds the
    // instance lock), never another kind of file.
    struct stat info { };
    if (::lstat(native.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(native.constData());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t mask = ::umask(077);
    const bool bound = descriptor >= 0
        && ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(descriptor, SOMAXCONN) != 0 || ::lstat(native.constData(), &info) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    d->descriptor = descriptor;
    d->path = native;
    d->inode = info.st_ino;
    d->notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    d->reserve = openReserve();
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        // Lost when the limit fell below it; taken again once there is room.
        if (d->reserve < 0 && d->refused < 0)
            d->reserve = openReserve();
        for (int taken = 0; taken < acceptsPerTurn && d->descriptor >= 0; ++taken) {
            int connection = accept(d->descriptor);
            if (connection < 0 && isOutOfDescriptors(errno)) {
                if (!hasWaitingConnection(d->descriptor))
                    return;
                emit acceptFailed(QString::fromLocal8Bit(std::strerror(errno)));
                // The owner may have closed a client for it.
                connection = accept(d->descriptor);
                if (connection < 0 && isOutOfDescriptors(errno) && d->refuseOne(this))
                    continue;
            }
            if (connection >= 0) {
                auto *socket = new QLocalSocket;
                socket->setSocketDescriptor(connection);
                emit connected(socket);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            if (isOutOfDescriptors(errno) && d->notifier) {
                // Not even the reserve: wait a little rather than spin.
                d->notifier->setEnabled(false);
                QTimer::singleShot(
                    acceptPauseMs, d->notifier, [this] { d->notifier->setEnabled(true); });
            }
            return;
        }
    });
    return true;
}

// With the descriptor kept in reserve, takes the waiting connection and
// tells it why, so that the clients waiting do not hang until the limit
// passes. It is closed once its request has come (or after a grace): closed
// before, the client's request would meet a closed socket and the client
// lose the answer with it. Meanwhile no other connection is taken.
bool AgentListener::Private::refuseOne(AgentListener *owner)
{
    if (reserve < 0 || refused >= 0)
        return false;
    ::close(reserve);
    reserve = -1;
    const int connection = accept(descriptor);
    if (connection < 0) {
        reserve = openReserve();
        return false;
    }
    static const char busy[] = "{\"ok\":false,\"error\":\"업로드 에이전트가 열 수 있는 파일 "
                               "수의 한도에 닿아 연결을 받지 못했습니다\"}\n";
    [[maybe_unused]] const ssize_t sent
        = ::send(connection, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    refused = connection;
    refusedNotifier = new QSocketNotifier(connection, QSocketNotifier::Read, owner);
    QObject::connect(refusedNotifier, &QSocketNotifier::activated, owner, [this] { endRefusal(); });
    const quint64 refusal = ++refusals;
    QTimer::singleShot(refusalGraceMs, owner, [this, refusal] {
        if (refusal == refusals)
            endRefusal();
    });
    return true;
}

void AgentListener::Private::endRefusal()
{
    if (refused < 0)
        return;
    refusedNotifier->deleteLater();
    refusedNotifier = nullptr;
    // A request left unread would turn the close into a reset that loses the answer.
    char unread[4096];
    for (int i = 0; i < 16 && ::recv(refused, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) { }
    ::close(refused);
    refused = -1;
    ++refusals;
    reserve = openReserve();
    // The connections that waited meanwhile are taken (or refused) now.
    if (notifier)
        notifier->setEnabled(true);
}

void AgentListener::close()
{
    if (d->descriptor < 0)
        return;
    delete d->notifier;
    d->notifier = nullptr;
    d->endRefusal();
    if (d->reserve >= 0)
        ::close(d->reserve);
    d->reserve = -1;
    ::close(d->descriptor);
    d->descriptor = -1;
    // The path may hold a newer agent's socket by now.
    struct stat info { };
    if (::lstat(d->path.constData(), &info) == 0 && info.st_ino == d->inode)
        ::unlink(d->path.constData());
}
