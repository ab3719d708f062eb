#include "agent/localfilemap.h"

#include <QDir>
#include <QFileInfo>

// Windows paths are registered as they are: "\" is always a separator.
LocalFileMap::Outcome LocalFileMap::locateNative(const QString &path, QString &localPath)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    localPath.clear();
    if (info.isRelative())
        return Outcome::Foreign;
    if (!info.isFile())
        return Outcome::Vanished;
    localPath = info.absoluteFilePath();
    return Outcome::Found;
}
