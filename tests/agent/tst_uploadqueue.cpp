#include "agent/jobjournal.h"
#include "agent/uploadqueue.h"
#include "tests/common/testfile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

// The agent's persisted queue: what survives a restart, what is queued once,
// and who may read it.
class tst_UploadQueue : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameItemsOfTheSameKeyAreQueuedOnce_data();
    void sameItemsOfTheSameKeyAreQueuedOnce();
    void interruptedFilesWaitAgainAfterReopening_data();
    void interruptedFilesWaitAgainAfterReopening();
    void twinsAreFoundByKeyAndIndex();
    void onlyTheOwnerMayReadIt();
    void damagedDatabaseIsRebuiltFromWhatCanBeRead_data();
    void damagedDatabaseIsRebuiltFromWhatCanBeRead();
    void filesSentStayKnownThroughARebuild_data();
    void filesSentStayKnownThroughARebuild();
    void databaseDeletedWhileOpenIsWrittenAgain();
    void pageDamagedWhileOpenIsFoundAndMended();
    void unusableSharedMemoryFileIsNeverTouched();
    void unwritableQueueAndFolderMoveToTheCache();
    void changesOnlyInTheWalOfAnImmutableQueueAreKept_data();
    void changesOnlyInTheWalOfAnImmutableQueueAreKept();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("queue.db")); }
    QueuedFile resolve(UploadQueue &queue, qint64 id, const QString &idx, QueuedFile::State state);
    // Three jobs of 100 files with long items, so that the files span several pages.
    void fill(UploadQueue &queue);
    // The pages of a table or an index of the closed database, in key order.
    QList<qint64> pagesOf(const QString &name) const;
    bool overwrite(qint64 offset, qint64 size) const;
    // Overwrites the middle page of a table or an index of the closed
    // database, or the whole file when name is empty.
    bool damage(const QString &name) const;
    // Copies the open database and its -wal aside, as a kill leaves them,
    // and puts them back once it is closed.
    void keepAsKilled() const;
    bool restoreKilled() const;

    QTemporaryDir *m_dir = nullptr;
};

void tst_UploadQueue::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void tst_UploadQueue::cleanup()
{
    delete m_dir;
}

QueuedFile tst_UploadQueue::resolve(
    UploadQueue &queue, qint64 id, const QString &idx, QueuedFile::State state)
{
    QueuedFile file = queue.file(id);
    file.fileIdx = idx;
    file.entry = QStringLiteral("\\x||1||\\x\\") + idx + QStringLiteral("||");
    file.state = state;
    queue.setResolved(file);
    return file;
}

void tst_UploadQueue::fill(UploadQueue &queue)
{
    for (int job = 0; job < 3; ++job) {
        QStringList items;
        for (int i = 0; i < 100; ++i)
            items.append(QStringLiteral("%1").arg(job * 100 + i, 60, 10, QLatin1Char('0')));
        QVERIFY(queue.addJob(QStringLiteral("u"), QStringLiteral("k%1").arg(job), items) > 0);
    }
}

QList<qint64> tst_UploadQueue::pagesOf(const QString &name) const
{
    QList<qint64> pages;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path());
        QSqlQuery query(db);
        if (db.open()
            && query.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1'"
                                         " AND pagetype = 'leaf' ORDER BY path")
                              .arg(name))) {
            while (query.next())
                pages.append(query.value(0).toLongLong());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return pages;
}

bool tst_UploadQueue::overwrite(qint64 offset, qint64 size) const
{
    QFile file(path());
    return file.open(QIODevice::ReadWrite) && file.seek(offset)
        && file.write(QByteArray(int(size), '\x5a')) == size;
}

bool tst_UploadQueue::damage(const QString &name) const
{
    constexpr int pageSize = 4096;
    if (name.isEmpty())
        return overwrite(0, QFileInfo(path()).size());
    const QList<qint64> pages = pagesOf(name);
    return !pages.isEmpty()
        && overwrite((pages.at(pages.size() / 2) - 1) * pageSize + 8, pageSize - 8);
}

void tst_UploadQueue::keepAsKilled() const
{
    for (const QString &suffix : { QString(), QStringLiteral("-wal") })
        QVERIFY(QFile::copy(path() + suffix, path() + QStringLiteral(".killed") + suffix));
}

bool tst_UploadQueue::restoreKilled() const
{
    bool restored = true;
    for (const QString &suffix : { QString(), QStringLiteral("-wal") }) {
        QFile::remove(path() + suffix);
        restored = restored
            && QFile::rename(path() + QStringLiteral(".killed") + suffix, path() + suffix);
    }
    return restored;
}

void tst_UploadQueue::sameItemsOfTheSameKeyAreQueuedOnce_data()
{
    QTest::addColumn<QString>("secondKey");
    QTest::addColumn<QStringList>("secondItems");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("sameJob");

    const QStringList items { QStringLiteral("50001"), QStringLiteral("50002") };
    QTest::newRow("same job again") << QStringLiteral("k") << items << 2 << true;
    QTest::newRow("one item more")
        << QStringLiteral("k") << (items + QStringList { QStringLiteral("50003") }) << 3 << false;
    QTest::newRow("another key") << QStringLiteral("other") << items << 4 << false;
}

void tst_UploadQueue::sameItemsOfTheSameKeyAreQueuedOnce()
{
    QFETCH(QString, secondKey);
    QFETCH(QStringList, secondItems);
    QFETCH(int, files);
    QFETCH(bool, sameJob);

    UploadQueue queue;
    QString error;
    QVERIFY2(queue.open(path(), error), qPrintable(error));
    const qint64 first = queue.addJob(QStringLiteral("u"), QStringLiteral("k"),
        { QStringLiteral("50001"), QStringLiteral("50002") });
    QVERIFY(first > 0);
    const qint64 second = queue.addJob(QStringLiteral("u"), secondKey, secondItems);
    QVERIFY(second > 0);
    QCOMPARE(second == first, sameJob);
    QCOMPARE(queue.files().size(), files);
}

void tst_UploadQueue::interruptedFilesWaitAgainAfterReopening_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("sending") << int(QueuedFile::Sending) << int(QueuedFile::Waiting);
    QTest::newRow("retrying") << int(QueuedFile::Retrying) << int(QueuedFile::Waiting);
    QTest::newRow("paused stays paused") << int(QueuedFile::Paused) << int(QueuedFile::Paused);
    QTest::newRow("done stays done") << int(QueuedFile::Done) << int(QueuedFile::Done);
    QTest::newRow("resolving stays") << int(QueuedFile::Resolving) << int(QueuedFile::Resolving);
}

void tst_UploadQueue::interruptedFilesWaitAgainAfterReopening()
{
    QFETCH(int, before);
    QFETCH(int, after);

    QString error;
    {
        UploadQueue queue;
        QVERIFY(queue.open(path(), error));
        QVERIFY(
            queue.addJob(QStringLiteral("u"), QStringLiteral("k"), { QStringLiteral("1") }) > 0);
        const qint64 id = queue.files().first().id;
        QVERIFY(queue.setUploadUrl(id, QStringLiteral("http://h/files/x")));
        QVERIFY(queue.setOffset(id, 123));
        QVERIFY(queue.setState(id, QueuedFile::State(before), QStringLiteral("why")));
    }
    UploadQueue reopened;
    QVERIFY(reopened.open(path(), error));
    const QueuedFile file = reopened.files().value(0);
    QCOMPARE(int(file.state), after);
    QCOMPARE(file.uploadUrl, QStringLiteral("http://h/files/x"));
    QCOMPARE(file.offset, qint64(123));
    QCOMPARE(reopened.keyOfJob(file.job), QStringLiteral("k"));
}

void tst_UploadQueue::twinsAreFoundByKeyAndIndex()
{
    UploadQueue queue;
    QString error;
    QVERIFY(queue.open(path(), error));
    queue.addJob(QStringLiteral("u"), QStringLiteral("k"), { QStringLiteral("50001") });
    queue.addJob(
        QStringLiteral("u"), QStringLiteral("k"), { QStringLiteral("\\x||1||\\x\\50001||") });
    queue.addJob(QStringLiteral("u"), QStringLiteral("other"), { QStringLiteral("50001") });
    const QList<QueuedFile> files = queue.files();
    QCOMPARE(files.size(), 3);
    const QueuedFile first
        = resolve(queue, files.at(0).id, QStringLiteral("50001"), QueuedFile::Waiting);
    const QueuedFile sameKey
        = resolve(queue, files.at(1).id, QStringLiteral("50001"), QueuedFile::Resolving);
    const QueuedFile otherKey
        = resolve(queue, files.at(2).id, QStringLiteral("50001"), QueuedFile::Resolving);
    QVERIFY(queue.hasTwin(sameKey));
    QVERIFY(!queue.hasTwin(otherKey));
    QVERIFY(!queue.hasTwin(first));
    // A failed file is no twin: the same file handed again is sent.
    QVERIFY(queue.setState(first.id, QueuedFile::Failed, QStringLiteral("x")));
    QVERIFY(!queue.hasTwin(sameKey));
}

void tst_UploadQueue::onlyTheOwnerMayReadIt()
{
    UploadQueue queue;
    QString error;
    QVERIFY(queue.open(path(), error));
    QVERIFY(
        queue.addJob(QStringLiteral("u"), QStringLiteral("secret"), { QStringLiteral("1") }) > 0);
    const QFile::Permissions others
        = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    for (const QString &suffix : { QString(), QStringLiteral("-wal") }) {
        QVERIFY2(QFile::exists(path() + suffix), qPrintable(suffix));
        QCOMPARE(QFile::permissions(path() + suffix) & others, QFile::Permissions());
    }
}

// Whatever a damaged page leaves readable is kept, the damaged file is set
// aside, the user is told, and the queue takes jobs again. The journal of
// jobs, which would give back what the file lost, is taken away first: this
// is what the file alone still holds.
void tst_UploadQueue::damagedDatabaseIsRebuiltFromWhatCanBeRead_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("keyless"); // files kept whose job (and key) was lost
    QTest::newRow("a page of an index") << QStringLiteral("files_item") << 300 << 300 << 0;
    QTest::newRow("a page of the files") << QStringLiteral("files") << 200 << 299 << 0;
    QTest::newRow("the page of the jobs") << QStringLiteral("jobs") << 300 << 300 << 300;
    QTest::newRow("the whole file") << QString() << 0 << 0 << 0;
    // A killed agent leaves its WAL: the pages in it are sound, and each row
    // is read whole or stepped over, so rows whose ids are readable but whose
    // contents are not end the salvage too.
    QTest::newRow("the whole file beside its WAL") << QStringLiteral("-wal") << 1 << 299 << 0;
}

void tst_UploadQueue::damagedDatabaseIsRebuiltFromWhatCanBeRead()
{
    QFETCH(QString, damaged);
    QFETCH(int, fewest);
    QFETCH(int, most);
    QFETCH(int, keyless);
    {
        UploadQueue queue;
        QString error;
        QVERIFY2(queue.open(path(), error), qPrintable(error));
        fill(queue);
        keepAsKilled();
    }
    QVERIFY(QDir(JobJournal::folderOf(path())).removeRecursively());
    if (damaged == QLatin1String("-wal")) {
        QVERIFY(restoreKilled());
        QVERIFY(damage(QString()));
    } else {
        QVERIFY2(pagesOf(damaged).size() >= 3 || damaged != QLatin1String("files"),
            "the files span pages");
        QVERIFY(damage(damaged));
    }

    QStringList notices;
    {
        UploadQueue queue;
        QString error;
        QVERIFY2(queue.open(path(), error), qPrintable(error));
        queue.setNoticeHandler([&](const QString &text) { notices.append(text); });
        const QList<QueuedFile> kept = queue.files();
        QVERIFY2(
            kept.size() >= fewest && kept.size() <= most, qPrintable(QString::number(kept.size())));
        // The rows after the damaged page are there too.
        if (damaged != QLatin1String("-wal"))
            QCOMPARE(kept.isEmpty() ? 0 : kept.last().id, most ? qint64(300) : qint64(0));
        QVERIFY(
            queue.addJob(QStringLiteral("u"), QStringLiteral("new"), { QStringLiteral("1") }) > 0);
    }
    QCOMPARE(notices.size(), 1);
    const QStringList aside
        = QDir(m_dir->path()).entryList({ QStringLiteral("queue.db.damaged-*") });
    QCOMPARE(aside.size(), 1);
    QVERIFY2(notices.first().contains(aside.first()), qPrintable(notices.first()));

    UploadQueue reopened;
    QString error;
    QVERIFY(reopened.open(path(), error));
    const QList<QueuedFile> files = reopened.files();
    QVERIFY(!files.isEmpty());
    QCOMPARE(reopened.keyOfJob(files.last().job), QStringLiteral("new"));
    // A file without its job's key cannot be sent: it fails, saying why.
    const QList<QueuedFile> failed = reopened.files(QueuedFile::Failed);
    QCOMPARE(failed.size(), keyless);
    for (const QueuedFile &file : failed) {
        QCOMPARE(file.reason, QStringLiteral("큐가 손상되어 이 파일의 작업을 잃었습니다"));
        QCOMPARE(reopened.keyOfJob(file.job), QString());
    }
    QCOMPARE(reopened.files(QueuedFile::Resolving).size(), files.size() - keyless);
}

// Most files of the second job reached the server, one did not: whatever
// the damage took (the rows of those files, the record of what was sent, the
// whole file) and with or without the journal of jobs, the rebuilt queue
// still knows each file sent, so it is done at once instead of sent again.
void tst_UploadQueue::filesSentStayKnownThroughARebuild_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<bool>("journal");
    QTest::newRow("a page of the files") << QStringLiteral("files") << true;
    QTest::newRow("a page of the files sent") << QStringLiteral("sent") << true;
    QTest::newRow("the whole file") << QString() << true;
    QTest::newRow("a page of the files, no journal") << QStringLiteral("files") << false;
}

void tst_UploadQueue::filesSentStayKnownThroughARebuild()
{
    QFETCH(QString, damaged);
    QFETCH(bool, journal);
    QStringList sent;
    {
        UploadQueue queue;
        QString error;
        QVERIFY2(queue.open(path(), error), qPrintable(error));
        fill(queue);
        const QList<QueuedFile> files = queue.files();
        for (int i = 100; i < 199; ++i) {
            resolve(queue, files.at(i).id, files.at(i).item, QueuedFile::Done);
            QVERIFY(queue.recordSent(files.at(i).id));
            sent.append(files.at(i).item);
        }
    }
    if (!journal)
        QVERIFY(QDir(JobJournal::folderOf(path())).removeRecursively());
    QVERIFY(damage(damaged));

    UploadQueue queue;
    QString error;
    QVERIFY2(queue.open(path(), error), qPrintable(error));
    QueuedFile probe;
    for (const QueuedFile &file : queue.files()) {
        if (queue.keyOfJob(file.job) == QLatin1String("k1"))
            probe.job = file.job;
    }
    QVERIFY(probe.job != 0);
    for (const QString &item : qAsConst(sent)) {
        probe.fileIdx = item;
        QVERIFY2(queue.wasSent(probe), qPrintable(item));
    }
    probe.fileIdx = QStringLiteral("%1").arg(199, 60, 10, QLatin1Char('0'));
    QVERIFY(!queue.wasSent(probe));
}

// The running agent still holds the deleted database open: what it holds
// is written to the path again before the next job is taken.
void tst_UploadQueue::databaseDeletedWhileOpenIsWrittenAgain()
{
    QStringList notices;
    {
        UploadQueue queue;
        QString error;
        QVERIFY(queue.open(path(), error));
        queue.setNoticeHandler([&](const QString &text) { notices.append(text); });
        QVERIFY(
            queue.addJob(QStringLiteral("u"), QStringLiteral("a"), { QStringLiteral("1") }) > 0);
        for (const QString &suffix : { QString(), QStringLiteral("-wal") })
            QVERIFY(QFile::remove(path() + suffix));
        QVERIFY(
            queue.addJob(QStringLiteral("u"), QStringLiteral("b"), { QStringLiteral("2") }) > 0);
    }
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QStringLiteral("지워져")), qPrintable(notices.first()));
    UploadQueue reopened;
    QString error;
    QVERIFY(reopened.open(path(), error));
    const QList<QueuedFile> files = reopened.files();
    QCOMPARE(files.size(), 2);
    QCOMPARE(reopened.keyOfJob(files.at(0).job), QStringLiteral("a"));
    QCOMPARE(reopened.keyOfJob(files.at(1).job), QStringLiteral("b"));
}

// A page damaged on disk while the queue is open shows once SQLite reads it
// again (here: a queue larger than its page cache): the listing that met it
// marks the queue for mending, as a failed statement does, and the mended
// queue lists and takes jobs again.
void tst_UploadQueue::pageDamagedWhileOpenIsFoundAndMended()
{
    const int count = 40000;
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QStringLiteral("%1").arg(i, 60, 10, QLatin1Char('0')));
    {
        UploadQueue queue;
        QString error;
        QVERIFY(queue.open(path(), error));
        QVERIFY(queue.addJob(QStringLiteral("u"), QStringLiteral("k"), items) > 0);
    }
    const QList<qint64> pages = pagesOf(QStringLiteral("files"));
    QVERIFY(pages.size() > 100);
    UploadQueue queue;
    QString error;
    QVERIFY(queue.open(path(), error));
    QStringList notices;
    queue.setNoticeHandler([&](const QString &text) { notices.append(text); });
    QVERIFY(QDir(JobJournal::folderOf(path())).removeRecursively());
    QVERIFY(overwrite((pages.first() - 1) * 4096 + 8, 4096 - 8));

    QVERIFY(queue.files().size() < count);
    QVERIFY(queue.needsMending());
    QVERIFY(queue.mend());
    QCOMPARE(notices.size(), 1);
    const int kept = queue.files().size();
    QVERIFY2(kept > count - 100 && kept < count, qPrintable(QString::number(kept)));
    QVERIFY(!queue.needsMending());
    QVERIFY(queue.addJob(QStringLiteral("u"), QStringLiteral("k2"), { QStringLiteral("1") }) > 0);
    QCOMPARE(queue.files().size(), kept + 1);
}

// A "-shm" file that cannot be written (SQLite would map it and take a
// SIGBUS) is never opened: the queue keeps its WAL index in memory.
void tst_UploadQueue::unusableSharedMemoryFileIsNeverTouched()
{
    const QString shm = path() + QStringLiteral("-shm");
    {
        QFile file(shm);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const bool immutable = setTestFileImmutable(shm, true);
    if (!immutable)
        QVERIFY(QFile::setPermissions(shm, QFile::ReadOwner));
    {
        UploadQueue queue;
        QString error;
        QVERIFY2(queue.open(path(), error), qPrintable(error));
        QVERIFY(
            queue.addJob(QStringLiteral("u"), QStringLiteral("k"), { QStringLiteral("1") }) > 0);
    }
    UploadQueue reopened;
    QString error;
    QVERIFY(reopened.open(path(), error));
    QCOMPARE(reopened.files().size(), 1);
    QCOMPARE(QFileInfo(shm).size(), qint64(0));
    if (immutable)
        QVERIFY(setTestFileImmutable(shm, false));
}

// Neither the queue nor its folder can be written: the queue goes on in the
// agent's cache folder with the old file's rows, and stays there.
void tst_UploadQueue::unwritableQueueAndFolderMoveToTheCache()
{
    {
        UploadQueue queue;
        QString error;
        QVERIFY(queue.open(path(), error));
        QVERIFY(
            queue.addJob(QStringLiteral("u"), QStringLiteral("k"), { QStringLiteral("1") }) > 0);
    }
    if (!setTestFileImmutable(path(), true))
        QSKIP("making a file immutable needs root and chattr");
    const bool folderFixed = setTestFileImmutable(m_dir->path(), true);
    const auto release = qScopeGuard([&] {
        setTestFileImmutable(m_dir->path(), false);
        setTestFileImmutable(path(), false);
    });
    QVERIFY(folderFixed);
    const QString moved = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                              .filePath(QStringLiteral("queue-moved.db"));
    QFile::remove(moved);
    QStringList told;
    for (int start = 0; start < 2; ++start) {
        UploadQueue queue;
        queue.setNoticeHandler([&](const QString &text) { told.append(text); });
        QString error;
        QVERIFY2(queue.open(path(), error), qPrintable(error));
        QVERIFY(queue.addJob(
                    QStringLiteral("u"), QStringLiteral("k%1").arg(start), { QStringLiteral("2") })
            > 0);
        QCOMPARE(queue.files().size(), 2 + start);
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(moved), qPrintable(told.first()));
    QVERIFY(QFile::remove(moved));
}

// The agent was killed, so its last changes lie in the -wal only, and the
// queue (or its -wal) is found immutable at the next start: the queue that
// goes on beside it has them all (the upload's address and offset, what was
// sent).
void tst_UploadQueue::changesOnlyInTheWalOfAnImmutableQueueAreKept_data()
{
    QTest::addColumn<QString>("immutable"); // the suffix of the file made immutable
    QTest::newRow("the database") << QString();
    QTest::newRow("its -wal") << QStringLiteral("-wal");
}

void tst_UploadQueue::changesOnlyInTheWalOfAnImmutableQueueAreKept()
{
    QFETCH(QString, immutable);
    const QString url = QStringLiteral("http://h/files/abc");
    {
        UploadQueue queue;
        QString error;
        QVERIFY(queue.open(path(), error));
        QVERIFY(queue.addJob(QStringLiteral("u"), QStringLiteral("k"),
                    { QStringLiteral("1"), QStringLiteral("2") })
            > 0);
        const QList<QueuedFile> files = queue.files();
        resolve(queue, files.at(0).id, QStringLiteral("1"), QueuedFile::Sending);
        QVERIFY(queue.setUploadUrl(files.at(0).id, url, 77));
        QVERIFY(queue.setOffset(files.at(0).id, 4096));
        resolve(queue, files.at(1).id, QStringLiteral("2"), QueuedFile::Done);
        QVERIFY(queue.recordSent(files.at(1).id));
        keepAsKilled();
    }
    QVERIFY(restoreKilled());
    QVERIFY(QFileInfo(path() + QStringLiteral("-wal")).size() > 0);
    if (!setTestFileImmutable(path() + immutable, true))
        QSKIP("making a file immutable needs root and chattr");
    const auto release = qScopeGuard([&] { setTestFileImmutable(path() + immutable, false); });

    UploadQueue queue;
    QString error;
    QVERIFY2(queue.open(path(), error), qPrintable(error));
    const QList<QueuedFile> files = queue.files();
    QCOMPARE(files.size(), 2);
    QCOMPARE(int(files.at(0).state), int(QueuedFile::Waiting));
    QCOMPARE(files.at(0).uploadUrl, url);
    QCOMPARE(files.at(0).modifiedNs, qint64(77));
    QCOMPARE(files.at(0).offset, qint64(4096));
    QCOMPARE(int(files.at(1).state), int(QueuedFile::Done));
    QVERIFY(queue.wasSent(files.at(1)));
    // Nothing of the copy that was read is left beside the queue.
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.old*") }), QStringList());
}

QTEST_GUILESS_MAIN(tst_UploadQueue)
#include "tst_uploadqueue.moc"
