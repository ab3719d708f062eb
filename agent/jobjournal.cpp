#include "agent/jobjournal.h"

#include "agent/agentjob.h"
#include "agent/agentlog.h"
#include "agent/agentspool.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>

namespace JobJournal {

namespace {

    QString entry(const QString &folder, qint64 id)
    {
        return QDir(folder).filePath(QStringLiteral("%1.job").arg(id));
    }

} // namespace

QString folderOf(const QString &queuePath)
{
    return queuePath + QStringLiteral(".jobs");
}

bool write(const QString &folder, qint64 id, const AgentJob &job)
{
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // The job holds the upload key: owner-only before anything is written;
    // the commit forces it to disk.
    QSaveFile file(entry(folder, id));
    const QByteArray bytes = job.toJson();
    return file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit();
}

bool contains(const QString &folder, qint64 id)
{
    return QFile::exists(entry(folder, id));
}

void remove(const QString &folder, qint64 id)
{
    QFile::remove(entry(folder, id));
}

QList<QPair<qint64, AgentJob>> read(const QString &folder)
{
    QList<QPair<qint64, AgentJob>> jobs;
    const QDir dir(folder);
    for (const QString &name :
        dir.entryList({ QStringLiteral("*.job") }, QDir::Files, QDir::Name)) {
        bool numbered = false;
        const qint64 id = name.chopped(4).toLongLong(&numbered);
        AgentJob job;
        QString reason;
        if (!numbered || !AgentSpool::read(dir.filePath(name), job, reason)) {
            qCWarning(lcAgent).noquote()
                << "[uploadagent] 작업 기록을 읽지 못했습니다:" << dir.filePath(name) << reason;
            continue;
        }
        jobs.append({ id, job });
    }
    return jobs;
}

} // namespace JobJournal
