/*
 * Implements the guard as a flock() on a file per display. claim() opens the file, takes the lock
 * and only then writes its process id, which a copy that lost the race reads through holderPid().
 * The open descriptor is the guard itself; the text in the file only serves to find the holder's
 * window.
 */
#include "app/instanceguard.h"

#include "app/applog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// "12345\n" at most; anything longer is not ours.
constexpr int maxPidText = 32;

// Characters outside the listed set become underscores, so a slash in the session cannot lead to
// another folder: ":0" gives "paxendo-stowline-_0.lock". An empty result means there is no runtime
// folder.
QString lockPath(const QString &session)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    QString name = session;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(runtime).filePath(QStringLiteral("paxendo-stowline-%1.lock").arg(name));
}

} // namespace

struct InstanceGuard::Private {
    QString path;
    int fd = -1;
};

InstanceGuard::InstanceGuard(const QString &session)
    : d(std::make_unique<Private>())
{
    d->path = lockPath(session);
}

InstanceGuard::~InstanceGuard()
{
    // Closing drops the lock; the file stays, so that a copy starting just
    // now never locks a file that is about to vanish.
    if (d->fd >= 0)
        ::close(d->fd);
}

bool InstanceGuard::claim()
{
    if (d->path.isEmpty()) {
        qCWarning(lcApp, "stowline: no runtime folder; starting without the single-instance guard");
        return true;
    }
    const QByteArray path = QFile::encodeName(d->path);
    // O_TRUNC is left out because the file may belong to a running holder, whose process id must
    // survive this attempt. O_CLOEXEC keeps started programs from inheriting the descriptor and
    // holding the lock after this copy ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcApp).noquote()
            << "stowline: the single-instance guard" << d->path
            << "cannot be opened; starting without it:" << qt_error_string(errno);
        return true;
    }
    // LOCK_NB makes a taken lock fail at once instead of waiting for the holder to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    d->fd = fd;
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, since a shorter id would leave old digits behind: "678" written over "12345"
    // would read as "678", then "5" on the next line, which holderPid() turns into 0.
    if (::ftruncate(fd, 0) != 0
        || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
        qCWarning(
            lcApp, "stowline: the process id could not be written to the single-instance guard");
    return true;
}

qint64 InstanceGuard::holderPid() const
{
    QFile file(d->path);
    if (d->path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.read(maxPidText).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString InstanceGuard::currentSession()
{
    QString display = qEnvironmentVariable("DISPLAY");
    // ":0" and ":0.0" are one display: the screen number is dropped.
    display.remove(QRegularExpression(QStringLiteral("\\.\\d+$")));
    if (!display.isEmpty())
        return display;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? QStringLiteral("console") : wayland;
}
