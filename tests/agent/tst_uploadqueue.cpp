#include "agent/uploadqueue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QString path() const { return m_dir->filePath(QStringLiteral("queue.db")); }
    QueuedFile resolve(UploadQueue &queue, qint64 id, const QString &idx, QueuedFile::State state);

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

QTEST_GUILESS_MAIN(tst_UploadQueue)
#include "tst_uploadqueue.moc"
