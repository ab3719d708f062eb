#include "agent/uploadqueue.h"

#include "agent/agentjob.h"
#include "agent/agentlog.h"
#include "agent/jobjournal.h"
#include "agent/queuesalvage.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QVariant>

namespace {

// "%1" is the database the statement creates in: "main." or an attached one.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS %1jobs (id INTEGER PRIMARY KEY, user TEXT NOT NULL,"
    " upload_key TEXT NOT NULL, created TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS %1files (id INTEGER PRIMARY KEY, job INTEGER NOT NULL,"
    " item TEXT NOT NULL, file_idx TEXT NOT NULL DEFAULT '', entry TEXT NOT NULL DEFAULT '',"
    " path TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL DEFAULT "
    "-1,"
    " fingerprint TEXT NOT NULL DEFAULT '', state INTEGER NOT NULL, reason TEXT NOT NULL DEFAULT "
    "'',"
    " upload_url TEXT NOT NULL DEFAULT '', offset INTEGER NOT NULL DEFAULT 0,"
    " modified INTEGER NOT NULL DEFAULT 0, unanswered INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS %1files_job ON files (job, state)",
    "CREATE INDEX IF NOT EXISTS %1files_state ON files (state, id)",
    "CREATE INDEX IF NOT EXISTS %1files_idx ON files (file_idx)",
    // A job's items are looked up among those queued before: without these
    // each look-up reads the whole history.
    "CREATE INDEX IF NOT EXISTS %1files_item ON files (item)",
    "CREATE INDEX IF NOT EXISTS %1jobs_key ON jobs (upload_key)",
    // The files sent, kept when their rows are cleared away, so the same file
    // of the same upload handed again later is not sent twice.
    "CREATE TABLE IF NOT EXISTS %1sent (upload_key TEXT NOT NULL, file_idx TEXT NOT NULL,"
    " fingerprint TEXT NOT NULL, done TEXT NOT NULL, PRIMARY KEY (upload_key, file_idx, "
    "fingerprint))",
};

const QString jobColumns = QStringLiteral("id, user, upload_key, created");
// The columns of the files in the first version of the queue.
const QString firstFileColumns = QStringLiteral("id, job, item, file_idx, entry, path, name, "
                                                "size, fingerprint, state, reason, upload_url, "
                                                "offset");
// The columns added since, in order, with their definitions: a queue written
// before has not got them until it is opened (its files go on without what
// they keep), and a rebuild copies those the old file has.
const QList<QPair<QString, QString>> laterFileColumns {
    { QStringLiteral("modified"), QStringLiteral("INTEGER NOT NULL DEFAULT 0") },
    { QStringLiteral("unanswered"), QStringLiteral("INTEGER NOT NULL DEFAULT 0") },
};
const QString fileColumns = [] {
    QString all = firstFileColumns;
    for (const auto &column : laterFileColumns)
        all += QStringLiteral(", ") + column.first;
    return all;
}();
// The table has no key of its own: its rows go by SQLite's rowid.
const QString sentColumns = QStringLiteral("rowid, upload_key, file_idx, fingerprint, done");

// SQLite's result codes that say the file is not a sound database.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

bool isDamage(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == sqliteCorrupt || code == sqliteNotADatabase;
}

const QStringList journalSuffixes { QStringLiteral("-wal"), QStringLiteral("-shm") };

// The states QueuedFile::isFinished() does not count, as numbers for SQL.
QString unfinishedStates()
{
    QStringList unfinished;
    for (int state = 0; state <= QueuedFile::lastState; ++state) {
        if (!QueuedFile::isFinished(QueuedFile::State(state)))
            unfinished.append(QString::number(state));
    }
    return unfinished.join(QLatin1Char(','));
}

// The database and its journal files hold the upload key: owner-only.
void restrict(const QString &path)
{
    for (const QString &suffix : QStringList { QString() } + journalSuffixes) {
        if (QFile::exists(path + suffix))
            QFile::setPermissions(path + suffix, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Created owner-only before SQLite ever writes the key into it.
bool createOwnerOnly(const QString &path, QString &error)
{
    QFile file(path);
    if (file.exists() || file.open(QIODevice::WriteOnly)) {
        restrict(path);
        return true;
    }
    error = path + QStringLiteral(": ") + file.errorString();
    return false;
}

// A null text would bind as NULL, which the columns refuse.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// SQLite's result codes of a write the disk did not take.
constexpr int sqliteIoError = 10;
constexpr int sqliteFull = 13;

// SQLite leaves some failures without a text: the code at least is told. A
// full disk and a failed write are said in the user's words.
QString describe(const QSqlError &error)
{
    const QString why = error.text().trimmed();
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case sqliteFull:
        return QStringLiteral("디스크 공간이 모자랍니다");
    case sqliteIoError:
        return QStringLiteral("디스크에 쓰지 못했습니다 (%1)").arg(error.databaseText());
    default:
        return why.isEmpty() ? QStringLiteral("SQLite 오류 %1").arg(error.nativeErrorCode()) : why;
    }
}

QString damagedText()
{
    return QStringLiteral("업로드 큐 파일이 손상되어 읽을 수 있는 내용으로 새로 만들었습니다.");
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
    m_path = path;
    // A queue that moved at an earlier start stays where it moved.
    for (const QString &moved : movedPaths(path)) {
        if (QFileInfo::exists(moved)) {
            m_path = moved;
            break;
        }
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (connectTo(error))
        return true;
    if (m_damaged) {
        qCWarning(lcAgent).noquote() << "[uploadagent] 큐가 손상되었습니다:" << error;
        return rebuild(damagedText(), error);
    }
    qCWarning(lcAgent).noquote() << "[uploadagent] 큐에 쓸 수 없습니다:" << error;
    return relocate(
        QFileInfo(m_path).isWritable() ? m_lastError : QStringLiteral("이 파일에 쓸 수 없습니다"),
        error);
}

bool UploadQueue::connectTo(QString &error)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!createOwnerOnly(m_path, error))
        return false;
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        error = m_path + QStringLiteral(": ") + describe(m_db.lastError());
        return false;
    }
    // Exclusive before the first access: SQLite then keeps the WAL's index in
    // its own memory and never maps a "-shm" file, which another program
    // could truncate or make read-only under it.
    // In WAL mode a commit at NORMAL survives a killed process; only a job's
    // acceptance is also forced to disk (see addJob), as the engine's caller
    // may end the moment it is acknowledged.
    QSqlQuery check(m_db);
    bool ready = exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))
        && check.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && check.next()
        && check.value(0).toString() == QLatin1String("wal");
    check.finish();
    ready = ready && exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    for (const char *statement : schema)
        ready = ready && exec(QString::fromLatin1(statement).arg(QString()));
    ready = ready && addLaterColumns();
    // Every page read once: a damaged one shows now, not in the middle of a job.
    ready = ready && check.exec(QStringLiteral("PRAGMA quick_check(1)")) && check.next();
    if (ready && check.value(0).toString() != QLatin1String("ok")) {
        m_damaged = true;
        error = m_path + QStringLiteral(": ") + check.value(0).toString();
        return false;
    }
    check.finish();
    // A file that was being sent when the last run ended is sent again from the server's offset.
    ready = ready
        && exec(QStringLiteral("UPDATE files SET state = %1 WHERE state IN (%2, %3)")
                    .arg(QueuedFile::Waiting)
                    .arg(QueuedFile::Sending)
                    .arg(QueuedFile::Retrying));
    restrict(m_path);
    if (!ready) {
        const QSqlError why = check.lastError().isValid() ? check.lastError() : m_db.lastError();
        noteDamage(why);
        error = m_path + QStringLiteral(": ")
            + (QFileInfo(m_path).isWritable() ? QString()
                                              : QStringLiteral("이 파일에 쓸 수 없습니다 - "))
            + describe(why);
    }
    return ready;
}

int UploadQueue::removeFiles(const QList<QueuedFile::State> &states, const QDateTime &createdBefore)
{
    if (states.isEmpty())
        return 0;
    QStringList marks;
    for (int i = 0; i < states.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery files(m_db);
    files.prepare(QStringLiteral("DELETE FROM files WHERE state IN (%1) AND job IN"
                                 " (SELECT id FROM jobs WHERE created < ?)")
                      .arg(marks.join(QLatin1Char(','))));
    for (const QueuedFile::State state : states)
        files.addBindValue(int(state));
    // ISO dates in UTC sort as text; a null time takes every job.
    files.addBindValue(createdBefore.isValid() ? createdBefore.toUTC().toString(Qt::ISODate)
                                               : QStringLiteral("9999"));
    if (!m_db.transaction())
        return -1;
    // SQLite counts the changes of the connection's last statement.
    const bool removed = run(files);
    const int count = files.numRowsAffected();
    QSqlQuery jobs(m_db);
    if (!removed
        || !jobs.exec(QStringLiteral(
            "DELETE FROM jobs WHERE NOT EXISTS (SELECT 1 FROM files WHERE files.job = jobs.id)"))
        || !commit()) {
        m_db.rollback();
        return -1;
    }
    return count;
}

bool UploadQueue::needsMending() const
{
    return m_damaged || !QFileInfo::exists(m_path);
}

bool UploadQueue::mend()
{
    if (!needsMending())
        return true;
    QString error;
    const QString why = m_damaged
        ? damagedText()
        : QStringLiteral("업로드 큐 파일이 지워져 에이전트가 가진 내용으로 새로 만들었습니다.");
    if (rebuild(why, error)) {
        m_mendError.clear();
        return true;
    }
    // Tried again at every turn of the queue; said once.
    if (error != m_mendError)
        qCWarning(lcAgent).noquote() << "[uploadagent] 큐를 다시 만들지 못했습니다:" << error;
    m_mendError = error;
    return false;
}

void UploadQueue::setNoticeHandler(const std::function<void(const QString &)> &handler)
{
    m_onNotice = handler;
    for (const QString &text : qAsConst(m_untold))
        m_onNotice(text);
    m_untold.clear();
}

void UploadQueue::notice(const QString &text)
{
    if (m_onNotice)
        m_onNotice(text);
    else
        m_untold.append(text);
}

// The new database is written beside the old one, then takes its place, so
// that no moment leaves the path without a queue that was complete.
bool UploadQueue::rebuild(const QString &why, QString &error)
{
    m_statements.clear();
    const QString fresh = m_path + QStringLiteral(".new");
    // A journal left by an earlier try would be played into the new file.
    for (const QString &suffix : { QString(), QStringLiteral("-journal") })
        QFile::remove(fresh + suffix);
    int jobs = 0;
    int files = 0;
    if (!createOwnerOnly(fresh, error))
        return false;
    if (m_db.isOpen() && !copyInto(fresh, jobs, files)) {
        error = fresh + QStringLiteral(": ") + describe(m_db.lastError());
        QFile::remove(fresh);
        return false;
    }
    m_db.close();
    QString aside;
    if (!setAside(aside, error) || !QFile::rename(fresh, m_path)) {
        QFile::remove(fresh);
        if (error.isEmpty())
            error = QStringLiteral("%1을 %2로 바꾸지 못했습니다").arg(fresh, m_path);
        return false;
    }
    m_damaged = false;
    if (!connectTo(error))
        return false;
    const int restored = replayJournal(JobJournal::folderOf(m_path));
    QString text = why + QStringLiteral(" 작업 %1개, 파일 %2개를 옮겼습니다.").arg(jobs).arg(files);
    if (restored > 0)
        text += QStringLiteral(" 작업 기록에서 파일 %1개를 다시 받았습니다.").arg(restored);
    if (!aside.isEmpty())
        text += QStringLiteral(" 이전 파일은 %1에 두었습니다.").arg(aside);
    qCWarning(lcAgent).noquote() << "[uploadagent]" << text;
    notice(text);
    return true;
}

// Copies every row that can be read into the database at freshPath.
bool UploadQueue::copyInto(const QString &freshPath, int &jobs, int &files)
{
    QSqlQuery attach(m_db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS fresh"));
    attach.addBindValue(freshPath);
    // A file that is no database at all cannot have another attached: nothing
    // of it can be read, and the new queue starts empty.
    if (!attach.exec())
        return isDamage(attach.lastError());
    const bool copied = copyRows(QStringLiteral("main"), QStringLiteral("fresh"), jobs, files);
    exec(QStringLiteral("DETACH DATABASE fresh"));
    return copied;
}

// A file whose job was lost has no upload key any more: it fails, with why,
// and belongs to no job.
bool UploadQueue::copyRows(const QString &from, const QString &into, int &jobs, int &files)
{
    // No transaction: a read that meets a damaged page would end it. The new
    // file is not in use until it is complete, so it needs no journal, and it
    // is forced to disk once, by the last write.
    bool copied = prepareFresh(into);
    jobs = copied ? QueueSalvage::copyTable(m_db, QStringLiteral("jobs"), jobColumns, from, into)
                  : -1;
    files = jobs >= 0 ? QueueSalvage::copyTable(
                m_db, QStringLiteral("files"), copiedFileColumns(from), from, into)
                      : -1;
    // What was sent stays known, also of the jobs whose rows were lost.
    copied = files >= 0
        && QueueSalvage::copyTable(m_db, QStringLiteral("sent"), sentColumns, from, into) >= 0
        && exec(QStringLiteral("UPDATE %4.files SET state = %1, reason = '%2' WHERE state IN (%3)"
                               " AND job NOT IN (SELECT id FROM %4.jobs)")
                    .arg(QueuedFile::Failed)
                    .arg(QStringLiteral("큐가 손상되어 이 파일의 작업을 잃었습니다"),
                        unfinishedStates(), into))
        // Job 0 is no job: a new job must not take the lost one's number (and
        // lend these files its key).
        && exec(
            QStringLiteral("UPDATE %1.files SET job = 0 WHERE job NOT IN (SELECT id FROM %1.jobs)")
                .arg(into))
        && finishFresh(into);
    return copied;
}

bool UploadQueue::prepareFresh(const QString &into)
{
    bool ready = exec(QStringLiteral("PRAGMA %1.journal_mode=OFF").arg(into))
        && exec(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(into));
    for (const char *statement : schema)
        ready = ready && exec(QString::fromLatin1(statement).arg(into + QLatin1Char('.')));
    return ready;
}

bool UploadQueue::finishFresh(const QString &into)
{
    return exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(into))
        && exec(QStringLiteral("PRAGMA %1.user_version=1").arg(into));
}

QStringList UploadQueue::movedPaths(const QString &path)
{
    const QString name = QFileInfo(path).completeBaseName() + QStringLiteral("-moved.db");
    return { QFileInfo(path).dir().filePath(name),
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(name) };
}

// The queue cannot be written where it is (an immutable file, say): it goes
// on in a new file beside it, or in the agent's cache folder when not even
// that can be written, made of every row the old file and its -wal still
// hold (see copyFrom), and stays there from then on.
bool UploadQueue::relocate(const QString &why, QString &error)
{
    const QString old = m_path;
    for (const QString &target : movedPaths(old)) {
        m_statements.clear();
        m_db.close();
        const QString fresh = target + QStringLiteral(".new");
        QFile::remove(fresh);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString failure;
        int jobs = 0;
        int files = 0;
        if (!createOwnerOnly(fresh, failure) || !copyFrom(old, fresh, jobs, files)
            || !QFile::rename(fresh, target)) {
            QFile::remove(fresh);
            error = failure.isEmpty() ? QStringLiteral("%1: %2").arg(target, m_lastError) : failure;
            continue;
        }
        m_path = target;
        if (!connectTo(error))
            continue;
        // What neither the old file nor its -wal held (a -wal that could not
        // be read) comes from the jobs' journal; that goes along with the queue.
        const int restored = replayJournal(JobJournal::folderOf(old));
        QDir(JobJournal::folderOf(old)).removeRecursively();
        QString text = QStringLiteral("업로드 큐 파일 %1에 쓸 수 없어(%2) %3에서 이어 갑니다. "
                                      "작업 %4개, 파일 %5개를 옮겼습니다.")
                           .arg(old, why, target)
                           .arg(jobs)
                           .arg(files);
        if (restored > 0)
            text += QStringLiteral(" 작업 기록에서 파일 %1개를 다시 받았습니다.").arg(restored);
        qCWarning(lcAgent).noquote() << "[uploadagent]" << text;
        notice(text);
        return true;
    }
    m_path = old;
    return false;
}

// The old file's "-wal" may hold its last changes (offsets, states, files
// sent: the agent was killed). Both are copied beside the new file, and the
// copy, which can be written, is read with its -wal played in; the old files
// stay as they are. Without a -wal, or when no copy can be made, the old file
// is read as an immutable one: SQLite then neither locks it nor looks for its
// journal, which it could not open for writing.
bool UploadQueue::copyFrom(const QString &old, const QString &fresh, int &jobs, int &files)
{
    m_db.setDatabaseName(fresh);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!m_db.open())
        return false;
    const QString copy = copyWithJournal(old, fresh + QStringLiteral(".old"));
    // Exclusive: the copy's -wal is read without a "-shm" file too.
    exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    QSqlQuery attach(m_db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS old"));
    attach.addBindValue(
        copy.isEmpty() ? QString(
            QUrl::fromLocalFile(old).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"))
                       : QString(QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded)));
    const bool attached = attach.exec();
    // Nothing of a file that is no database can be read: the new queue starts empty.
    const bool copied = attached
        ? copyRows(QStringLiteral("old"), QStringLiteral("main"), jobs, files)
        : prepareFresh(QStringLiteral("main")) && finishFresh(QStringLiteral("main"));
    attach.finish();
    if (attached)
        exec(QStringLiteral("DETACH DATABASE old"));
    m_db.close();
    removeWithJournal(copy);
    return copied;
}

// A copy of the database at path and of its -wal, owner-only (they hold the
// upload keys); "" when there is no -wal to read or no copy could be made.
QString UploadQueue::copyWithJournal(const QString &path, const QString &copy)
{
    removeWithJournal(copy);
    const QString wal = path + QStringLiteral("-wal");
    if (!QFileInfo(wal).isFile() || QFileInfo(wal).size() == 0)
        return QString();
    QString error;
    if (!QFile::copy(path, copy) || !createOwnerOnly(copy, error)
        || !QFile::copy(wal, copy + QStringLiteral("-wal"))) {
        qCWarning(lcAgent).noquote()
            << "[uploadagent] 큐의 -wal을 읽을 사본을 만들지 못했습니다:" << copy;
        removeWithJournal(copy);
        return QString();
    }
    restrict(copy);
    return copy;
}

void UploadQueue::removeWithJournal(const QString &path)
{
    if (path.isEmpty())
        return;
    for (const QString &suffix : QStringList { QString() } + journalSuffixes)
        QFile::remove(path + suffix);
}

// Moves what is left of the old database out of the way under a dated name.
// A "-shm" file stays: the queue never opens one, and it may be immutable.
bool UploadQueue::setAside(QString &asidePath, QString &error)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    for (const QString &suffix : { QString(), QStringLiteral("-wal") }) {
        if (!QFileInfo::exists(m_path + suffix))
            continue;
        QFile file(m_path + suffix);
        if (!file.rename(aside + suffix)) {
            error = QStringLiteral("%1을 옮길 수 없습니다: %2")
                        .arg(m_path + suffix, file.errorString());
            return false;
        }
        if (suffix.isEmpty())
            asidePath = aside;
    }
    return true;
}

bool UploadQueue::noteDamage(const QSqlError &error) const
{
    if (error.isValid())
        m_lastError = describe(error);
    if (isDamage(error))
        m_damaged = true;
    return m_damaged;
}

bool UploadQueue::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    noteDamage(query.lastError());
    return false;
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

qint64 UploadQueue::addJob(
    const QString &user, const QString &key, const QStringList &items, const Progress &progress)
{
    // An acknowledged job must land in a database that is still there and sound.
    if (!mend())
        return 0;
    bool created = false;
    qint64 id = insertJob(user, key, items, created, progress);
    if (!id && m_damaged && mend())
        id = insertJob(user, key, items, created, progress);
    if (created)
        writeDown(id, { user, key, items });
    return id;
}

// The queue holds the job already; the journal only helps a later rebuild,
// so a failure to write it is told but refuses nothing.
void UploadQueue::writeDown(qint64 id, const AgentJob &job)
{
    if (!JobJournal::write(JobJournal::folderOf(m_path), id, job))
        qCWarning(lcAgent).noquote()
            << "[uploadagent] 작업" << id << "을 작업 기록에 쓰지 못했습니다";
}

void UploadQueue::finishJob(qint64 id)
{
    JobJournal::remove(JobJournal::folderOf(m_path), id);
}

// Every job of the journal is taken in again: what the rebuilt queue still
// holds of it stays as it is, the items it lost are queued anew. The number
// of files queued anew.
int UploadQueue::replayJournal(const QString &folder)
{
    const QString ours = JobJournal::folderOf(m_path);
    int restored = 0;
    for (const auto &entry : JobJournal::read(folder)) {
        const AgentJob &job = entry.second;
        const QList<JobJournal::SentFile> sent = JobJournal::sentOf(folder, entry.first);
        rememberSent(job.key, sent);
        const int had = stateCounts(0).value(QueuedFile::Resolving);
        bool created = false;
        const qint64 id = insertJob(job.user, job.key, job.items, created);
        qint64 kept = 0; // the id the job's entry is written under anew
        if (created) {
            restored += stateCounts(0).value(QueuedFile::Resolving) - had;
            kept = id;
        } else if (folder != ours && !JobJournal::contains(ours, entry.first)) {
            // The job is whole in the queue that moved: its entry moves along.
            kept = entry.first;
        }
        if (kept == 0)
            continue;
        writeDown(kept, job);
        if (folder == ours && kept == entry.first)
            continue; // its list of files sent is the same file
        for (const JobJournal::SentFile &file : sent)
            JobJournal::addSent(ours, kept, file);
    }
    return restored;
}

// The files the journal says were sent, so that those queued anew from it
// are done at once instead of sent again.
void UploadQueue::rememberSent(const QString &key, const QList<JobJournal::SentFile> &sent)
{
    if (sent.isEmpty())
        return;
    QSqlQuery &query = statement(
        QStringLiteral("INSERT OR IGNORE INTO sent (upload_key, file_idx, fingerprint, done)"
                       " VALUES (?, ?, ?, ?)"));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    beginChanges();
    for (const JobJournal::SentFile &file : sent) {
        query.addBindValue(text(key));
        query.addBindValue(text(file.fileIdx));
        query.addBindValue(text(file.fingerprint));
        query.addBindValue(now);
        run(query);
    }
    commitChanges();
}

// One transaction and the same prepared statements for all items: accepting
// a job costs the same however long the history is.
qint64 UploadQueue::insertJob(const QString &user, const QString &key, const QStringList &items,
    bool &created, const Progress &progress)
{
    created = false;
    int handled = 0;
    const auto step = [&] {
        if (++handled % AgentJob::progressItems == 0 && progress)
            progress(handled);
    };
    if (!m_db.transaction()) {
        noteDamage(m_db.lastError());
        return 0;
    }
    QSqlQuery &known = statement(
        QStringLiteral("SELECT files.job FROM files JOIN jobs ON jobs.id = files.job"
                       " WHERE files.item = ? AND jobs.upload_key = ? AND files.state <> ?"
                       " LIMIT 1"));
    QStringList fresh;
    QSet<QString> seen;
    qint64 existing = 0;
    for (const QString &item : items) {
        known.addBindValue(text(item));
        known.addBindValue(text(key));
        known.addBindValue(int(QueuedFile::Cancelled));
        if (!run(known)) {
            m_db.rollback();
            return 0;
        }
        if (known.next())
            existing = known.value(0).toLongLong();
        else if (!seen.contains(item)) {
            seen.insert(item);
            fresh.append(item);
        }
        known.finish();
        step();
    }
    if (fresh.isEmpty() && existing) {
        m_db.rollback();
        return existing;
    }
    QSqlQuery &job = statement(
        QStringLiteral("INSERT INTO jobs (user, upload_key, created) VALUES (?, ?, ?)"));
    job.addBindValue(text(user));
    job.addBindValue(text(key));
    job.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!run(job)) {
        m_db.rollback();
        return 0;
    }
    const qint64 id = job.lastInsertId().toLongLong();
    QSqlQuery &file
        = statement(QStringLiteral("INSERT INTO files (job, item, state) VALUES (?, ?, ?)"));
    for (const QString &item : qAsConst(fresh)) {
        file.addBindValue(id);
        file.addBindValue(text(item));
        file.addBindValue(int(QueuedFile::Resolving));
        if (!run(file)) {
            m_db.rollback();
            return 0;
        }
        step();
    }
    if (!commit())
        return 0;
    created = true;
    // The acknowledged job is on disk even if the machine stops now.
    exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
    return id;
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
    file.modifiedNs = query.value(13).toLongLong();
    file.creationUnanswered = query.value(14).toBool();
    return file;
}

QList<QueuedFile> UploadQueue::files() const
{
    QSqlQuery query(m_db);
    QList<QueuedFile> all;
    if (!query.exec(
            QStringLiteral("SELECT ") + fileColumns + QStringLiteral(" FROM files ORDER BY id"))) {
        noteDamage(query.lastError());
        return all;
    }
    while (query.next())
        all.append(read(query));
    // A damaged page ends the rows early: the queue is then rebuilt (mend).
    noteDamage(query.lastError());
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
        noteDamage(query.lastError());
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
    static const QString sql = QStringLiteral("SELECT 1 FROM files WHERE job = ? AND state IN (")
        + unfinishedStates() + QStringLiteral(") LIMIT 1");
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
    noteDamage(query.lastError());
    qCWarning(lcAgent).noquote() << "[uploadagent] 큐 기록 실패:" << describe(query.lastError());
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

bool UploadQueue::recordSent(qint64 id)
{
    QSqlQuery &query = statement(
        QStringLiteral("INSERT OR IGNORE INTO sent (upload_key, file_idx, fingerprint, done)"
                       " SELECT jobs.upload_key, files.file_idx, files.fingerprint, ? FROM files"
                       " JOIN jobs ON jobs.id = files.job WHERE files.id = ?"));
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    query.addBindValue(id);
    const bool stored = run(query);
    // Also beside the job in the journal, which a rebuild reads when the
    // queue lost the row or the job's rows.
    const QueuedFile sent = file(id);
    const QString folder = JobJournal::folderOf(m_path);
    if (JobJournal::contains(folder, sent.job)
        && !JobJournal::addSent(folder, sent.job, { sent.fileIdx, sent.fingerprint }))
        qCWarning(lcAgent).noquote()
            << "[uploadagent] 보낸 파일" << sent.fileIdx << "을 작업 기록에 쓰지 못했습니다";
    return stored;
}

bool UploadQueue::wasSent(const QueuedFile &file) const
{
    QSqlQuery &query = statement(QStringLiteral(
        "SELECT 1 FROM sent WHERE upload_key = (SELECT upload_key FROM jobs WHERE id = ?)"
        " AND file_idx = ? AND fingerprint = ?"));
    query.addBindValue(file.job);
    query.addBindValue(text(file.fileIdx));
    query.addBindValue(text(file.fingerprint));
    const bool found = run(query) && query.next();
    query.finish();
    return found;
}

bool UploadQueue::forgetSent(const QDateTime &before)
{
    QSqlQuery &query = statement(QStringLiteral("DELETE FROM sent WHERE done < ?"));
    query.addBindValue(before.toUTC().toString(Qt::ISODate));
    return run(query);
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

// A queue of an earlier version gets the columns added since.
bool UploadQueue::addLaterColumns()
{
    const QStringList present = columnsOf(QStringLiteral("main"));
    bool added = !present.isEmpty();
    for (const auto &column : laterFileColumns) {
        if (!present.contains(column.first))
            added = added
                && exec(QStringLiteral("ALTER TABLE files ADD COLUMN %1 %2")
                            .arg(column.first, column.second));
    }
    return added;
}

// The columns of the files of the database (main or an attached one); none
// when its schema cannot be read.
QStringList UploadQueue::columnsOf(const QString &database) const
{
    QSqlQuery columns(m_db);
    QStringList names;
    if (columns.exec(QStringLiteral("PRAGMA %1.table_info(files)").arg(database))) {
        while (columns.next())
            names.append(columns.value(1).toString());
    }
    return names;
}

QString UploadQueue::copiedFileColumns(const QString &database) const
{
    const QStringList present = columnsOf(database);
    QString copied = firstFileColumns;
    for (const auto &column : laterFileColumns) {
        if (present.contains(column.first))
            copied += QStringLiteral(", ") + column.first;
    }
    return copied;
}

bool UploadQueue::setCreationUnanswered(qint64 id, bool unanswered)
{
    QSqlQuery &query = statement(QStringLiteral("UPDATE files SET unanswered = ? WHERE id = ?"));
    query.addBindValue(int(unanswered));
    query.addBindValue(id);
    return run(query);
}

bool UploadQueue::setUploadUrl(qint64 id, const QString &url, qint64 modifiedNs)
{
    QSqlQuery &query
        = statement(QStringLiteral("UPDATE files SET upload_url = ?, modified = ? WHERE id = ?"));
    query.addBindValue(text(url));
    query.addBindValue(modifiedNs);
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

// Setting the header's version writes its page whatever the value.
bool UploadQueue::takesWrites()
{
    return exec(QStringLiteral("PRAGMA user_version = 1"));
}

bool UploadQueue::beginChanges()
{
    return m_db.transaction();
}

bool UploadQueue::commitChanges()
{
    return commit();
}

// As a statement: the driver's own commit drops SQLite's code, which tells a
// full disk from a damaged file. A commit that failed leaves nothing behind.
bool UploadQueue::commit()
{
    if (exec(QStringLiteral("COMMIT")))
        return true;
    m_db.rollback();
    return false;
}
