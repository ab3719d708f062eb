#include "agent/agentlistener.h"

#include <QDebug>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connections taken in one turn of the event loop; the rest wait for the next.
constexpr int acceptsPerTurn = 64;

bool isOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

} // namespace

struct AgentListener::Private {
    int descriptor = -1;
    QByteArray path;
    ino_t inode = 0;
    QSocketNotifier *notifier = nullptr;
    bool failing = false;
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
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        for (int taken = 0; taken < acceptsPerTurn && d->descriptor >= 0; ++taken) {
            const int connection
                = ::accept4(d->descriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection >= 0) {
                d->failing = false;
                auto *socket = new QLocalSocket;
                socket->setSocketDescriptor(connection);
                emit connected(socket);
                continue;
            }
            const int failure = errno;
            if (failure == EINTR || failure == ECONNABORTED || failure == EPROTO)
                continue;
            if (!isOutOfDescriptors(failure))
                return;
            const bool first = !d->failing;
            d->failing = true;
            emit acceptFailed(QString::fromLocal8Bit(std::strerror(failure)));
            // Told once more after the owner freed nothing: wait a little
            // rather than spin on a connection that cannot be taken.
            if (!first && d->notifier) {
                d->notifier->setEnabled(false);
                QTimer::singleShot(acceptPauseMs, d->notifier, [this] {
                    d->failing = false;
                    d->notifier->setEnabled(true);
                });
                return;
            }
        }
    });
    return true;
}

void AgentListener::close()
{
    if (d->descriptor < 0)
        return;
    delete d->notifier;
    d->notifier = nullptr;
    ::close(d->descriptor);
    d->descriptor = -1;
    // The path may hold a newer agent's socket by now.
    struct stat info { };
    if (::lstat(d->path.constData(), &info) == 0 && info.st_ino == d->inode)
        ::unlink(d->path.constData());
}
