#include "agent/agentendpoint.h"

#include "agent/uploadqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AgentEndpoint {

QString socketPath(QString &reason)
{
    const QString folder = runtimeFolder(reason);
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QStringLiteral("paxendo-uploadagent"));
}

QString lockPath()
{
    return QFileInfo(UploadQueue::defaultPath()).dir().filePath(QStringLiteral("uploadagent.lock"));
}

QString spoolFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("upload-spool"));
}

QString logPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("uploadagent.log"));
}

QString programPath()
{
    const QString named = qEnvironmentVariable("PAXENDO_UPLOAD_AGENT");
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("uploadagent"));
}

} // namespace AgentEndpoint
