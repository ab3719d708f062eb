#include "agent/agentendpoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AgentEndpoint {

namespace {
    QString runtimeFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
} // namespace

QString socketPath()
{
    return QDir(runtimeFolder()).filePath(QStringLiteral("paxendo-uploadagent"));
}

QString lockPath()
{
    return QDir(runtimeFolder()).filePath(QStringLiteral("paxendo-uploadagent.lock"));
}

QString spoolFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("upload-spool"));
}

QString programPath()
{
    const QString named = qEnvironmentVariable("PAXENDO_UPLOAD_AGENT");
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("uploadagent"));
}

} // namespace AgentEndpoint
