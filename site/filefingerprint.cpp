#include "site/filefingerprint.h"

#include "base/utilities.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <vector>

namespace {

// The site's fingerprint is defined over blocks of 10240 bytes: the blocks up
// to the first one that passes 1 MiB and, only for files above 1058816 bytes,
// the last block of the file. The digest covers exactly these byte ranges;
// they are read here in larger pieces.
constexpr qint64 siteBlock = 10240;
constexpr qint64 headBytes = 103 * siteBlock; // 1054720, the first block boundary past 1 MiB
constexpr qint64 tailFromSize = 1058817;
constexpr qint64 readChunk = 128 * 1024;

// Adds up to count bytes from the file's position; false when the file ended first.
bool digest(QFile &file, QCryptographicHash &md5, qint64 count, char *buffer)
{
    while (count > 0) {
        const qint64 got = file.read(buffer, std::min(count, readChunk));
        if (got <= 0)
            return false;
        md5.addData(buffer, int(got));
        count -= got;
    }
    return true;
}

} // namespace

QString fileFingerprint(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    return fileFingerprint(file);
}

QString fileFingerprint(QFile &file)
{
    const qint64 size = file.size();
    // A pipe cannot seek, but is read from its start.
    if (file.pos() != 0 && !file.seek(0))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    std::vector<char> buffer(readChunk);
    // The tail block may overlap the head; the site digests the overlap twice.
    if (digest(file, md5, headBytes, buffer.data()) && size >= tailFromSize
        && file.seek(size - siteBlock))
        digest(file, md5, siteBlock, buffer.data());
    return QString::fromLatin1(md5.result().toHex());
}

QStringList fileFingerprints(const QStringList &paths)
{
    if (paths.isEmpty())
        return QStringList();
    // The pool is sized by the processors the process may really use now
    // (under taskset, a container's CPU set), not by every processor of the machine.
    QThreadPool::globalInstance()->setMaxThreadCount(usableCpuCount());
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::mapped(paths, static_cast<QString (*)(const QString &)>(fileFingerprint)));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.future().results();
}
