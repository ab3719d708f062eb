#include "site/filefingerprint.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent>

namespace {

constexpr qint64 blockSize = 10240;
// After the first block that passes this many bytes, the digest jumps to the end.
constexpr qint64 headBytes = 1048576;
// Files below this size are digested over their head only.
constexpr qint64 tailFromSize = 1058817;

} // namespace

QString fileFingerprint(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    const qint64 size = file.size();
    QCryptographicHash md5(QCryptographicHash::Md5);
    char block[blockSize];
    qint64 total = 0;
    bool jumped = false;
    for (;;) {
        const qint64 got = file.read(block, blockSize);
        if (got <= 0)
            break;
        md5.addData(block, int(got));
        total += got;
        if (total <= headBytes)
            continue;
        if (size < tailFromSize || jumped)
            break;
        // The tail block may overlap the head; the site digests the overlap twice.
        if (!file.seek(size - blockSize))
            break;
        jumped = true;
    }
    return QString::fromLatin1(md5.result().toHex());
}

QStringList fileFingerprints(const QStringList &paths)
{
    if (paths.isEmpty())
        return QStringList();
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::mapped(paths, fileFingerprint));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.future().results();
}
