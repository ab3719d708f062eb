/*
 * Keeps accepted jobs and their lists of sent files on disk, named by job id in one folder.
 * write() creates a job's entry, addSent() appends to the list beside it, and remove() deletes
 * both. To rebuild a queue, read() gives back the jobs and sentOf() the files each has already
 * sent. Nothing is held in memory between calls: each works from the folder it is given.
 */
#include "agent/jobjournal.h"

#include "agent/agentjob.h"
#include "agent/agentlog.h"
#include "agent/agentspool.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace JobJournal {

namespace {

    QString entry(const QString &folder, qint64 id)
    {
        return QDir(folder).filePath(QStringLiteral("%1.job").arg(id));
    }

    QString sentEntry(const QString &folder, qint64 id)
    {
        return QDir(folder).filePath(QStringLiteral("%1.sent").arg(id));
    }

    // A file index is a number and a fingerprint hexadecimal: neither holds
    // the tab or the line break that part the list.
    bool isPlain(const QString &text)
    {
        // Only ASCII letters and digits pass, so toLatin1() in addSent() loses nothing. Empty text
        // passes too.
        return std::all_of(text.cbegin(), text.cend(),
            [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; });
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
    // The permissions matter for reading as well: on Unix AgentSpool::read() refuses an entry open
    // to group or others. When a step fails, the commit is skipped and QSaveFile leaves an earlier
    // entry as it was.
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
    // The job goes first: read() looks only for .job files, so a list left behind by a stop in
    // between brings no job back.
    QFile::remove(entry(folder, id));
    QFile::remove(sentEntry(folder, id));
}

bool addSent(const QString &folder, qint64 id, const SentFile &file)
{
    // The index is required, while an empty fingerprint is accepted; sentOf() applies the same
    // test.
    if (file.fileIdx.isEmpty() || !isPlain(file.fileIdx) || !isPlain(file.fingerprint))
        return false;
    QFile list(sentEntry(folder, id));
    const QByteArray line = (file.fileIdx + QLatin1Char('\t') + file.fingerprint).toLatin1() + '\n';
    return list.open(QIODevice::WriteOnly | QIODevice::Append)
        && list.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && list.write(line) == line.size() && list.flush();
}

QList<SentFile> sentOf(const QString &folder, qint64 id)
{
    // Each line is some twenty bytes: a job's list stays far below this.
    constexpr qint64 maxBytes = 64 * 1024 * 1024;
    QList<SentFile> sent;
    QFile list(sentEntry(folder, id));
    if (!list.open(QIODevice::ReadOnly) || list.size() > maxBytes)
        return sent;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Each line written ends in a line break, so split() yields an empty last piece with one
        // field, dropped here like a damaged line.
        if (fields.size() != 2)
            continue;
        SentFile file { QString::fromLatin1(fields.at(0)), QString::fromLatin1(fields.at(1)) };
        if (!file.fileIdx.isEmpty() && isPlain(file.fileIdx) && isPlain(file.fingerprint))
            sent.append(file);
    }
    return sent;
}

QList<QPair<qint64, AgentJob>> read(const QString &folder)
{
    QList<QPair<qint64, AgentJob>> jobs;
    const QDir dir(folder);
    for (const QString &name :
        dir.entryList({ QStringLiteral("*.job") }, QDir::Files, QDir::Name)) {
        bool numbered = false;
        // Takes off the four characters of ".job": "17.job" gives 17, while "a17.job" does not
        // convert and is skipped with a warning.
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
