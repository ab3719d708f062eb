#pragma once

#include "agent/queuedfile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The agent's persisted queue: jobs (a user, an upload key, the items of one
// registration) and their files, in an owner-only SQLite database (WAL,
// synchronous commits), so neither a kill nor a power cut loses a job that
// was acknowledged. The upload key is stored here and nowhere else.
class UploadQueue {
public:
    UploadQueue();
    ~UploadQueue();
    UploadQueue(const UploadQueue &) = delete;
    UploadQueue &operator=(const UploadQueue &) = delete;

    // "upload-queue.db" in the user's local application-data folder.
    static QString defaultPath();

    // Opens or creates the database; files left "sending" by a previous run
    // go back to "waiting". False with a reason when it cannot be used.
    bool open(const QString &path, QString &error);

    // Stores a job and returns its id (0 on failure). An item the same key
    // already queued is not queued again; when nothing is new, the id of the
    // job that holds the items is returned.
    qint64 addJob(const QString &user, const QString &key, const QStringList &items);

    QList<QueuedFile> files() const;
    // The files in one state, of one job (0: of all), the first limit of them (-1: all).
    QList<QueuedFile> files(QueuedFile::State state, qint64 job = 0, int limit = -1) const;
    // How many files of the job (0: of all jobs) are in each state.
    QHash<QueuedFile::State, int> stateCounts(qint64 job) const;
    // Whether a file of the job is not finished yet (see QueuedFile::isFinished).
    bool hasUnfinished(qint64 job) const;
    QueuedFile file(qint64 id) const;
    QString keyOfJob(qint64 job) const;

    // The site's answer for a file: its index, entry and local file.
    bool setResolved(const QueuedFile &file);
    // Whether another file of the same key has the same file index and is not failed or cancelled.
    bool hasTwin(const QueuedFile &file) const;
    bool setState(qint64 id, QueuedFile::State state, const QString &reason = QString());
    bool setUploadUrl(qint64 id, const QString &url);
    bool setOffset(qint64 id, qint64 offset);

    // Removes the files in the given states of the jobs created before the
    // time (a null time: of every job), and the jobs left without a file.
    // The number of files removed, -1 on failure.
    int removeFiles(
        const QList<QueuedFile::State> &states, const QDateTime &createdBefore = QDateTime());

    // Changes made between these two are committed together: one commit
    // instead of one for each of many files.
    bool beginChanges();
    bool commitChanges();

private:
    bool exec(const QString &statement);
    // The statement prepared for this text, ready for its values.
    QSqlQuery &statement(const QString &sql) const;
    // Runs a prepared statement; a failure is logged.
    bool run(QSqlQuery &query) const;
    QueuedFile read(const QSqlQuery &query) const;

    QString m_connection;
    QSqlDatabase m_db;
    mutable QHash<QString, QSqlQuery> m_statements;
};
