#include "agent/uploadqueue.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {

const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS jobs (id INTEGER PRIMARY KEY, user TEXT NOT NULL,"
    " upload_key TEXT NOT NULL, created TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS files (id INTEGER PRIMARY KEY, job INTEGER NOT NULL,"
    " item TEXT NOT NULL, file_idx TEXT NOT NULL DEFAULT '', entry TEXT NOT NULL DEFAULT '',"
    " path TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL DEFAULT "
    "-1,"
    " fingerprint TEXT NOT NULL DEFAULT '', state INTEGER NOT NULL, reason TEXT NOT NULL DEFAULT "
    "'',"
    " upload_url TEXT NOT NULL DEFAULT '', offset INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS files_job ON files (job, state)",
    "CREATE INDEX IF NOT EXISTS files_state ON files (state, id)",
    "CREATE INDEX IF NOT EXISTS files_idx ON files (file_idx)",
};

const QString fileColumns = QStringLiteral("id, job, item, file_idx, entry, path, name, size, "
                                           "fingerprint, state, reason, upload_url, offset");

// The database and its journal files hold the upload key: owner-only.
void restrict(const QString &path)
{
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        if (QFile::exists(path + suffix))
            QFile::setPermissions(path + suffix, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A null text would bind as NULL, which the columns refuse.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

UploadQueue::UploadQueue()
    : m_connection(
        QStringLiteral("uploadqueue-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

UploadQueue::~UploadQueue()
{
    m_statements.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString UploadQueue::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("upload-queue.db"));
}

bool UploadQueue::open(const QString &path, QString &error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // Created owner-only before SQLite ever writes the key into it.
        QFile file(path);
        if (!file.exists() && !file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
            return false;
        }
    }
    restrict(path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        error = m_db.lastError().text();
        return false;
    }
    // In WAL mode a commit at NORMAL survives a killed process; only a job's
    // acceptance is also forced to disk (see addJob), as the engine's caller
    // may end the moment it is acknowledged.
    bool ready = exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        && exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    for (const char *statement : schema)
        ready = ready && exec(QLatin1String(statement));
    // A file that was being sent when the last run ended is sent again from the server's offset.
    ready = ready
        && exec(QStringLiteral("UPDATE files SET state = %1 WHERE state IN (%2, %3)")
                    .arg(QueuedFile::Waiting)
                    .arg(QueuedFile::Sending)
                    .arg(QueuedFile::Retrying));
    restrict(path);
    if (!ready)
        error = m_db.lastError().text();
    return ready;
}

bool UploadQueue::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    return query.exec(statement);
}

// Statements are prepared once and kept: the agent runs the same few for
// every file, and parsing one costs more than running it.
QSqlQuery &UploadQueue::statement(const QString &sql) const
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        it = m_statements.insert(sql, QSqlQuery(m_db));
        it->setForwardOnly(true);
        it->prepare(sql);
    }
    return *it;
}

qint64 UploadQueue::addJob(const QString &user, const QString &key, const QStringList &items)
{
    if (!m_db.transaction())
        return 0;
    QSqlQuery known(m_db);
    known.prepare(
        QStringLiteral("SELECT files.job FROM files JOIN jobs ON jobs.id = files.job"
                       " WHERE jobs.upload_key = ? AND files.item = ? AND files.state <> ?"));
    QStringList fresh;
    QSet<QString> seen;
    qint64 existing = 0;
    for (const QString &item : items) {
        known.addBindValue(text(key));
        known.addBindValue(text(item));
        known.addBindValue(int(QueuedFile::Cancelled));
        if (known.exec() && known.next())
            existing = known.value(0).toLongLong();
        else if (!seen.contains(item)) {
            seen.insert(item);
            fresh.append(item);
        }
    }
    if (fresh.isEmpty() && existing) {
        m_db.rollback();
        return existing;
    }
    QSqlQuery job(m_db);
    job.prepare(QStringLiteral("INSERT INTO jobs (user, upload_key, created) VALUES (?, ?, ?)"));
    job.addBindValue(text(user));
    job.addBindValue(text(key));
    job.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!job.exec()) {
        m_db.rollback();
        return 0;
    }
    const qint64 id = job.lastInsertId().toLongLong();
    QSqlQuery file(m_db);
    file.prepare(QStringLiteral("INSERT INTO files (job, item, state) VALUES (?, ?, ?)"));
    for (const QString &item : qAsConst(fresh)) {
        file.addBindValue(id);
        file.addBindValue(text(item));
        file.addBindValue(int(QueuedFile::Resolving));
        if (!file.exec()) {
            m_db.rollback();
            return 0;
        }
    }
    const bool committed = m_db.commit();
    // The acknowledged job is on disk even if the machine stops now.
    exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
    return committed ? id : 0;
}

QueuedFile UploadQueue::read(const QSqlQuery &query) const
{
    QueuedFile file;
    file.id = query.value(0).toLongLong();
    file.job = query.value(1).toLongLong();
    file.item = query.value(2).toString();
    file.fileIdx = query.value(3).toString();
    file.entry = query.value(4).toString();
    file.path = query.value(5).toString();
    file.name = query.value(6).toString();
    file.size = query.value(7).toLongLong();
    file.fingerprint = query.value(8).toString();
    file.state = QueuedFile::State(query.value(9).toInt());
    file.reason = query.value(10).toString();
    file.uploadUrl = query.value(11).toString();
    file.offset = query.value(12).toLongLong();
    return file;
}

QList<QueuedFile> UploadQueue::files() const
{
    QSqlQuery query(m_db);
    QList<QueuedFile> all;
    if (!query.exec(
            QStringLiteral("SELECT ") + fileColumns + QStringLiteral(" FROM files ORDER BY id")))
        return all;
    while (query.next())
        all.append(read(query));
    return all;
}

QList<QueuedFile> UploadQueue::files(QueuedFile::State state, qint64 job, int limit) const
{
    // Separate statements with and without the job, so each uses its index.
    QSqlQuery &query = statement(QStringLiteral("SELECT ") + fileColumns
        + (job ? QStringLiteral(" FROM files WHERE job = ? AND state = ? ORDER BY id LIMIT ?")
               : QStringLiteral(" FROM files WHERE state = ? ORDER BY id LIMIT ?")));
    if (job)
        query.addBindValue(job);
    query.addBindValue(int(state));
    query.addBindValue(limit);
    QList<QueuedFile> found;
    if (run(query)) {
        while (query.next())
            found.append(read(query));
    }
    query.finish();
    return found;
}

QHash<QueuedFile::State, int> UploadQueue::stateCounts(qint64 job) const
{
    QSqlQuery &query = statement(job
            ? QStringLiteral("SELECT state, COUNT(*) FROM files WHERE job = ? GROUP BY state")
            : QStringLiteral("SELECT state, COUNT(*) FROM files GROUP BY state"));
    if (job)
        query.addBindValue(job);
    QHash<QueuedFile::State, int> counts;
    if (run(query)) {
        while (query.next())
            counts.insert(QueuedFile::State(query.value(0).toInt()), query.value(1).toInt());
    }
    query.finish();
    return counts;
}

// One look into the index, where counting would read every file of the job.
bool UploadQueue::hasUnfinished(qint64 job) const
{
    // The states are those QueuedFile::isFinished() does not count, as numbers of our own.
    static const QString sql = []() -> QString {
        QStringList unfinished;
        for (int state = 0; state <= QueuedFile::lastState; ++state) {
            if (!QueuedFile::isFinished(QueuedFile::State(state)))
                unfinished.append(QString::number(state));
        }
        return QStringLiteral("SELECT 1 FROM files WHERE job = ? AND state IN (")
            + unfinished.join(QLatin1Char(',')) + QStringLiteral(") LIMIT 1");
    }();
    QSqlQuery &query = statement(sql);
    query.addBindValue(job);
    const bool found = run(query) && query.next();
    query.finish();
    return found;
}

QueuedFile UploadQueue::file(qint64 id) const
{
    QSqlQuery &query = statement(
        QStringLiteral("SELECT ") + fileColumns + QStringLiteral(" FROM files WHERE id = ?"));
    query.addBindValue(id);
    const QueuedFile file = query.exec() && query.next() ? read(query) : QueuedFile();
    query.finish();
    return file;
}

QString UploadQueue::keyOfJob(qint64 job) const
{
    QSqlQuery &query = statement(QStringLiteral("SELECT upload_key FROM jobs WHERE id = ?"));
    query.addBindValue(job);
    const QString key = query.exec() && query.next() ? query.value(0).toString() : QString();
    query.finish();
    return key;
}

bool UploadQueue::run(QSqlQuery &query) const
{
    if (query.exec())
        return true;
    qWarning().noquote() << "[uploadagent] 큐 기록 실패:" << query.lastError().text();
    return false;
}

bool UploadQueue::setResolved(const QueuedFile &file)
{
    QSqlQuery &query = statement(
        QStringLiteral("UPDATE files SET file_idx = ?, entry = ?, path = ?, name = ?,"
                       " size = ?, fingerprint = ?, state = ?, reason = ? WHERE id = ?"));
    query.addBindValue(text(file.fileIdx));
    query.addBindValue(text(file.entry));
    query.addBindValue(text(file.path));
    query.addBindValue(text(file.name));
    query.addBindValue(file.size);
    query.addBindValue(text(file.fingerprint));
    query.addBindValue(int(file.state));
    query.addBindValue(text(file.reason));
    query.addBindValue(file.id);
    return run(query);
}

bool UploadQueue::hasTwin(const QueuedFile &file) const
{
    QSqlQuery &query = statement(QStringLiteral(
        "SELECT files.id FROM files JOIN jobs ON jobs.id = files.job"
        " WHERE jobs.upload_key = (SELECT upload_key FROM jobs WHERE id = ?) AND files.file_idx = ?"
        " AND files.id <> ? AND files.state NOT IN (?, ?, ?, ?) LIMIT 1"));
    query.addBindValue(file.job);
    query.addBindValue(text(file.fileIdx));
    query.addBindValue(file.id);
    query.addBindValue(int(QueuedFile::Resolving));
    query.addBindValue(int(QueuedFile::Failed));
    query.addBindValue(int(QueuedFile::Cancelled));
    query.addBindValue(int(QueuedFile::Merged));
    const bool found = query.exec() && query.next();
    query.finish();
    return found;
}

bool UploadQueue::setState(qint64 id, QueuedFile::State state, const QString &reason)
{
    QSqlQuery &query
        = statement(QStringLiteral("UPDATE files SET state = ?, reason = ? WHERE id = ?"));
    query.addBindValue(int(state));
    query.addBindValue(text(reason));
    query.addBindValue(id);
    return run(query);
}

bool UploadQueue::setUploadUrl(qint64 id, const QString &url)
{
    QSqlQuery &query = statement(QStringLiteral("UPDATE files SET upload_url = ? WHERE id = ?"));
    query.addBindValue(text(url));
    query.addBindValue(id);
    return run(query);
}

bool UploadQueue::setOffset(qint64 id, qint64 offset)
{
    QSqlQuery &query = statement(QStringLiteral("UPDATE files SET offset = ? WHERE id = ?"));
    query.addBindValue(offset);
    query.addBindValue(id);
    return run(query);
}

bool UploadQueue::beginChanges()
{
    return m_db.transaction();
}

bool UploadQueue::commitChanges()
{
    return m_db.commit();
}
