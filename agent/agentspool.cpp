#include "agent/agentspool.h"

#include "agent/agentendpoint.h"
#include "agent/agentjob.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace AgentSpool {

namespace {

    bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The job holds the upload key: owner-only before anything is written.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return file.write(bytes) == bytes.size() && file.commit();
    }

    bool makeOwnerOnlyFolder(const QString &folder)
    {
        return QDir().mkpath(folder)
            && QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

} // namespace

bool put(const AgentJob &job)
{
    const QString folder = AgentEndpoint::spoolFolder();
    if (!makeOwnerOnlyFolder(folder))
        return false;
    const QString name = QStringLiteral("%1-%2.job")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return writeOwnerOnly(QDir(folder).filePath(name), job.toJson());
}

QStringList pending()
{
    // Listed by name only: whatever kind of file an entry is, read() decides.
    const QDir folder(AgentEndpoint::spoolFolder());
    QStringList paths;
    for (const QString &name : folder.entryList({ QStringLiteral("*.job") },
             QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

bool refuse(const QString &path, const QString &reason)
{
    const QFileInfo spooled(path);
    const QString folder = spooled.dir().filePath(QStringLiteral("refused"));
    const QString target = QDir(folder).filePath(spooled.fileName());
    if (!makeOwnerOnlyFolder(folder) || !QDir().rename(path, target))
        return false;
    // Not synced to the disk like a job: a thousand bad entries must not
    // take a thousand disk flushes; a crash loses at most the note, the
    // entry stays aside and the log has the reason too.
    QFile note(target + QStringLiteral(".reason"));
    const QByteArray text = reason.toUtf8() + '\n';
    return note.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && note.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && note.write(text) == text.size();
}

} // namespace AgentSpool
