/*
 * Writes files for tests and switches their immutable flag through the chattr program.
 */
#include "tests/common/testfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

QString writeTestFile(const QString &folder, const QString &relativePath, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

bool setTestFileImmutable(const QString &path, bool immutable)
{
    // Without root chattr is not run at all. A chattr that cannot be started gives a negative
    // result, so that also counts as false.
    return ::geteuid() == 0
        && QProcess::execute(QStringLiteral("chattr"),
               { immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path })
        == 0;
}
