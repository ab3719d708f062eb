#pragma once

#include "agent/jobjournal.h"
#include "agent/queuedfile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

struct AgentJob;

// The agent's persisted queue: jobs (a user, an upload key, the items of one
// registration) and their files, in an owner-only SQLite database (WAL,
// synchronous commits), so neither a kill nor a power cut loses a job that
// was acknowledged. The upload key is stored here and nowhere else.
//
// The database is the agent's alone (exclusive locking: no shared-memory file
// either). One found damaged, or deleted under the running agent, is set
// aside under a dated name and made anew from what can still be read of it.
class UploadQueue {
public:
    UploadQueue();
    ~UploadQueue();
    UploadQueue(const UploadQueue &) = delete;
    UploadQueue &operator=(const UploadQueue &) = delete;

    // "upload-queue.db" in the user's local application-data folder.
    static QString defaultPath();

    // Opens or creates the database; files left "sending" by a previous run
    // go back to "waiting". A damaged one is rebuilt (see mend); one that
    // cannot be written is moved to a new file beside it, or in the cache
    // folder, which is the queue from then on. False with a reason when no
    // usable database could be had.
    bool open(const QString &path, QString &error);
    // When the database was found damaged or its file is gone from its path,
    // sets the file aside as "<path>.damaged-<date>-<time>" (a gone one is
    // not there to keep) and makes a new one at the path of every row that
    // can still be read. False when the queue cannot be used any more.
    bool mend();
    bool needsMending() const;
    // Hears, in a sentence for the user, of every rebuild; one that happened
    // before the handler was set is told at once.
    void setNoticeHandler(const std::function<void(const QString &)> &handler);

    // Stores a job and returns its id (0 on failure). An item the same key
    // already queued is not queued again; when nothing is new, the id of the
    // job that holds the items is returned. A new job is also written to the
    // journal beside the queue (JobJournal), which a rebuild takes in again.
    // progress hears, every AgentJob::progressItems items handled, how many were.
    using Progress = std::function<void(int handled)>;
    qint64 addJob(const QString &user, const QString &key, const QStringList &items,
        const Progress &progress = Progress());

    // The job has no file left to send: its entry in the journal goes.
    void finishJob(qint64 id);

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
    // The file is on the server: its key, index and fingerprint are kept
    // (until forgetSent) when its row is removed, and written beside its job
    // in the journal, so a rebuild that lost the row knows it too.
    bool recordSent(qint64 id);
    // Whether the same file of the same key was sent before.
    bool wasSent(const QueuedFile &file) const;
    bool forgetSent(const QDateTime &before);
    // With the file's modification time when the upload was created (0: unknown).
    bool setUploadUrl(qint64 id, const QString &url, qint64 modifiedNs = 0);
    bool setOffset(qint64 id, qint64 offset);
    // See QueuedFile::creationUnanswered.
    bool setCreationUnanswered(qint64 id, bool unanswered);

    // Removes the files in the given states of the jobs created before the
    // time (a null time: of every job), and the jobs left without a file.
    // The number of files removed, -1 on failure.
    int removeFiles(
        const QList<QueuedFile::State> &states, const QDateTime &createdBefore = QDateTime());

    // Whether a change is written now (a full disk takes none).
    bool takesWrites();
    // Why the last statement that failed did, in words for the user.
    QString lastError() const { return m_lastError; }

    // Changes made between these two are committed together: one commit
    // instead of one for each of many files.
    bool beginChanges();
    bool commitChanges();

private:
    bool connectTo(QString &error);
    bool rebuild(const QString &why, QString &error);
    bool copyInto(const QString &freshPath, int &jobs, int &files);
    bool copyRows(const QString &from, const QString &into, int &jobs, int &files);
    // The schema in a new database, written without a journal until finished.
    bool prepareFresh(const QString &into);
    bool finishFresh(const QString &into);
    // Where a queue that cannot be written at its path goes on, in order.
    static QStringList movedPaths(const QString &path);
    bool relocate(const QString &why, QString &error);
    bool copyFrom(const QString &old, const QString &fresh, int &jobs, int &files);
    static QString copyWithJournal(const QString &path, const QString &copy);
    static void removeWithJournal(const QString &path);
    bool setAside(QString &asidePath, QString &error);
    void notice(const QString &text);
    // created: whether a new job was stored.
    qint64 insertJob(const QString &user, const QString &key, const QStringList &items,
        bool &created, const Progress &progress = Progress());
    void writeDown(qint64 id, const AgentJob &job);
    // Takes in every job of the journal in folder (the queue's own, or the
    // one of the file it moved from); the number of files queued anew.
    int replayJournal(const QString &folder);
    void rememberSent(const QString &key, const QList<JobJournal::SentFile> &sent);
    // Marks the database damaged when the error says so; true when it did.
    bool noteDamage(const QSqlError &error) const;
    bool exec(const QString &statement);
    bool addLaterColumns();
    QStringList columnsOf(const QString &database) const;
    // The columns a rebuild copies of the files of that database.
    QString copiedFileColumns(const QString &database) const;
    bool commit();
    // The statement prepared for this text, ready for its values.
    QSqlQuery &statement(const QString &sql) const;
    // Runs a prepared statement; a failure is logged.
    bool run(QSqlQuery &query) const;
    QueuedFile read(const QSqlQuery &query) const;

    QString m_connection;
    QString m_path;
    QSqlDatabase m_db;
    mutable bool m_damaged = false;
    QString m_mendError; // the last failure to rebuild, said once
    mutable QString m_lastError;
    std::function<void(const QString &)> m_onNotice;
    QStringList m_untold;
    mutable QHash<QString, QSqlQuery> m_statements;
};
