/*
 * Derives the agent's socket, lock, spool and program paths, so that the agent and its clients
 * arrive at the same places. The order given by socketFolders() is kept in socketPaths(), and the
 * singular functions take its head.
 */
#include "agent/agentendpoint.h"

#include "agent/uploadqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AgentEndpoint {

QString runtimeFolder(QString &reason)
{
    // value(0) yields an empty string for an empty list, with the reason already set by
    // socketFolders().
    return socketFolders(reason).value(0);
}

QStringList socketPaths(QString &reason)
{
    QStringList paths;
    for (const QString &folder : socketFolders(reason))
        paths.append(QDir(folder).filePath(QStringLiteral("paxendo-uploadagent")));
    return paths;
}

QString socketPath(QString &reason)
{
    return socketPaths(reason).value(0);
}

QString lockPath()
{
    return QFileInfo(UploadQueue::defaultPath()).dir().filePath(QStringLiteral("uploadagent.lock"));
}

QString fallbackLockPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("uploadagent.lock"));
}

QString spoolFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("upload-spool"));
}

QString programPath()
{
    // A variable that is set but empty counts as not set.
    const QString named = qEnvironmentVariable("PAXENDO_UPLOAD_AGENT");
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("uploadagent"));
}

} // namespace AgentEndpoint
