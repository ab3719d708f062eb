#include "agent/agentspool.h"

#include "agent/agentendpoint.h"
#include "agent/agentjob.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QUuid>

namespace AgentSpool {

namespace {
    // A spool folder fuller than this is not read in one start.
    constexpr int maxSpooled = 1000;
} // namespace

bool put(const AgentJob &job)
{
    const QString folder = AgentEndpoint::spoolFolder();
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString name = QStringLiteral("%1-%2.job")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The job holds the upload key: owner-only before anything is written.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = job.toJson();
    return file.write(bytes) == bytes.size() && file.commit();
}

QStringList pending()
{
    QStringList paths;
    const QDir folder(AgentEndpoint::spoolFolder());
    const QStringList names
        = folder.entryList({ QStringLiteral("*.job") }, QDir::Files, QDir::Name);
    for (int i = 0; i < names.size() && i < maxSpooled; ++i)
        paths.append(folder.filePath(names.at(i)));
    return paths;
}

bool read(const QString &path, AgentJob &job)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > AgentJob::maxBytes)
        return false;
    return AgentJob::fromJson(file.readAll(), job);
}

} // namespace AgentSpool
