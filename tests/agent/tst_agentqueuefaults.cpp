#include "agent/agentclient.h"
#include "agent/agentjob.h"
#include "data/contentdata.h"
#include "frame/entryrow.h"
#include "site/uploadenginehost.h"
#include "site/wwpaxendocontrol.h"
#include "tests/agent/agentfixture.h"
#include "tests/agent/contentregistration.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/testfile.h"
#include "tests/common/tusserverfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

IsolatedHome home;

constexpr int answerTimeoutMs = 10000;
constexpr int checkTimeoutMs = 120000;

// Where the agent goes on when its data folder cannot be written.
QString cacheFolder()
{
    return QDir::home().filePath(QStringLiteral(".cache/Paxendo/zezar_ivoduv"));
}

QString queuePath()
{
    return QDir(AgentFixture::dataFolder()).filePath(QStringLiteral("upload-queue.db"));
}

// A job of count items with long texts, so that a few hundred span many pages.
AgentJob job(const QString &key, int first, int count)
{
    AgentJob job { QStringLiteral("demo"), key, {} };
    for (int i = first; i < first + count; ++i)
        job.items.append(QStringLiteral("%1").arg(i, 60, 10, QLatin1Char('0')));
    return job;
}

bool submit(const AgentJob &job)
{
    QString reason;
    const bool taken = AgentClient::submit(job, answerTimeoutMs, reason);
    if (!taken)
        qWarning().noquote() << "not taken:" << reason;
    return taken;
}

// The jobs whose files the agent lists, with how many files each.
QHash<qint64, int> filesByJob(const AgentFixture &agent)
{
    QHash<qint64, int> jobs;
    for (const QJsonValue &file : agent.files())
        ++jobs[qint64(file.toObject().value(QLatin1String("job")).toDouble())];
    return jobs;
}

QStringList notices(const AgentFixture &agent)
{
    QStringList texts;
    for (const QJsonValue &text : agent.status().value(QLatin1String("notices")).toArray())
        texts.append(text.toString());
    return texts;
}

// A job the engine could not hand over, in the agent's spool (owner-only).
bool spool(const AgentJob &job)
{
    const QString folder
        = QDir(AgentFixture::dataFolder()).filePath(QStringLiteral("upload-spool"));
    QFile file(QDir(folder).filePath(QStringLiteral("1-spooled.job")));
    const QByteArray json = job.toJson();
    return QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(json) == json.size();
}

// Overwrites one page of the stopped agent's queue that belongs to name (a
// table or an index), or the whole file when name is empty.
bool damage(const QString &name)
{
    qint64 offset = 0;
    qint64 size = QFileInfo(queuePath()).size();
    if (!name.isEmpty()) {
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            db.setDatabaseName(queuePath());
            QSqlQuery page(db);
            if (!db.open()
                || !page.exec(QStringLiteral("SELECT pageno, pgsize FROM dbstat WHERE name = '%1'"
                                             " AND pagetype = 'leaf' ORDER BY path LIMIT 1")
                                  .arg(name))
                || !page.next())
                return false;
            size = page.value(1).toLongLong() - 8;
            offset = (page.value(0).toLongLong() - 1) * page.value(1).toLongLong() + 8;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
    }
    // The WAL the kill left would still give good pages; this file is all there is.
    QFile::remove(queuePath() + QStringLiteral("-wal"));
    QFile file(queuePath());
    return size > 0 && file.open(QIODevice::ReadWrite) && file.seek(offset)
        && file.write(QByteArray(int(size), '\x5a')) == size;
}

} // namespace

// The agent's queue under the faults of a real disk and a real user (its
// database deleted, damaged or made unwritable) and under a big job, the
// agent a real process asked over its socket. No job it has acknowledged is
// lost, the user is told, and the agent and its callers go on answering.
class tst_AgentQueueFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void queueDeletedUnderTheAgentLosesNoJob();
    void damagedQueueAtStartIsRebuilt_data();
    void damagedQueueAtStartIsRebuilt();
    void filesSentBeforeTheDamageAreNotSentAgain_data();
    void filesSentBeforeTheDamageAreNotSentAgain();
    void unwritableSharedMemoryFileIsNeverUsed();
    void immutableQueueMovesAndKeepsItsJobs_data();
    void immutableQueueMovesAndKeepsItsJobs();
    void bigJobIsCheckedWhileTheAgentAnswers();
    void handOverRunsTheCallersEvents();

private:
    bool request(const QJsonObject &command);

    TusServerFixture *m_tus = nullptr;
    wwPaxendoControl *m_control = nullptr;
    QStandardItemModel m_rows;
    SiteFixture *m_site = nullptr;
    AgentFixture *m_agent = nullptr;
    QTemporaryDir m_files;
};

void tst_AgentQueueFaults::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_tus = new TusServerFixture;
    QVERIFY(m_tus->isReady());
    m_site = new SiteFixture(
        m_tus->confLines() + "[engine]\nfolder=" PAXENDO_PROGRAM_DIR "/engines\n");
    QVERIFY(m_site->isReady());
    qputenv("PAXENDO_UPLOAD_AGENT", PAXENDO_PROGRAM_DIR "/uploadagent");
    qputenv("PAXENDO_AGENT_RETRY_MS", "0");
    m_control = new wwPaxendoControl;
    QVERIFY(m_control->initUploadEngine());
    QString nickname;
    QString reason;
    QVERIFY(m_control->login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, reason));
}

void tst_AgentQueueFaults::cleanupTestCase()
{
    delete m_control;
    delete m_site;
    delete m_tus;
}

bool tst_AgentQueueFaults::request(const QJsonObject &command)
{
    QString reason;
    const bool ok = AgentClient::request(command, answerTimeoutMs, reason)
                        .value(QLatin1String("ok"))
                        .toBool();
    if (!ok)
        qWarning().noquote() << "refused:" << reason;
    return ok;
}

void tst_AgentQueueFaults::init()
{
    m_agent = new AgentFixture;
}

void tst_AgentQueueFaults::cleanup()
{
    m_agent->kill();
    delete m_agent;
    setTestFileImmutable(AgentFixture::dataFolder(), false);
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        if (QFile::exists(queuePath() + suffix))
            setTestFileImmutable(queuePath() + suffix, false);
    }
    AgentFixture::clearData();
    QDir(cacheFolder()).removeRecursively();
}

// The agent holds the deleted database open: before it acknowledges the next
// job it writes all it holds to the path again.
void tst_AgentQueueFaults::queueDeletedUnderTheAgentLosesNoJob()
{
    QVERIFY(m_agent->start());
    QVERIFY(submit(job(QStringLiteral("key-a"), 1, 3)));
    for (const QString &suffix : { QString(), QStringLiteral("-wal") })
        QVERIFY(QFile::remove(queuePath() + suffix));
    QVERIFY(submit(job(QStringLiteral("key-b"), 10, 2)));
    QCOMPARE(notices(*m_agent).size(), 1);
    QVERIFY2(notices(*m_agent).first().contains(QStringLiteral("지워져")),
        qPrintable(notices(*m_agent).first()));

    m_agent->kill();
    QVERIFY(m_agent->start());
    const QHash<qint64, int> jobs = filesByJob(*m_agent);
    QCOMPARE(jobs.size(), 2);
    QList<int> sizes = jobs.values();
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int> { 2, 3 }));
}

// Whatever is damaged (an index, the rows themselves, the whole file), the
// rebuilt queue holds every job accepted: what the file lost is taken in
// again from the agent's journal of jobs, and the spool is taken too. New
// jobs are taken again.
void tst_AgentQueueFaults::damagedQueueAtStartIsRebuilt_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::newRow("a page of an index") << QStringLiteral("files_item");
    QTest::newRow("a page of the files") << QStringLiteral("files");
    QTest::newRow("the whole file") << QString();
}

void tst_AgentQueueFaults::damagedQueueAtStartIsRebuilt()
{
    QFETCH(QString, damaged);
    const int kept = 300;
    // Asked again only in an hour, the jobs stay unfinished, as those of a
    // seller mostly are.
    sitesim::Answer busy = sitesim::Answer::text("busy", 503);
    busy.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3600")));
    m_site->server().answer("/module/upload_files.php", busy);
    const auto answerAgain
        = qScopeGuard([this] { m_site->server().unscript("/module/upload_files.php"); });
    QVERIFY(m_agent->start());
    for (int i = 0; i < 3; ++i)
        QVERIFY(submit(job(QStringLiteral("key-%1").arg(i), i * 100, 100)));
    m_agent->kill();
    QVERIFY(damage(damaged));
    QVERIFY(spool(job(QStringLiteral("spooled"), 5000, 4)));

    // With its window: the seller is told in a notification too.
    QVERIFY2(m_agent->start(AgentFixture::Display::Inherited), qPrintable(m_agent->output()));
    QVERIFY2(m_agent->output().contains(QStringLiteral("새로 만들었습니다")),
        qPrintable(m_agent->output()));
    QVERIFY2(notices(*m_agent).size() == 1, qPrintable(m_agent->output()));
    // A job that ends meanwhile may be told after it: the recovery is among them.
    const QJsonArray messages
        = m_agent->status().value(QLatin1String("window")).toObject().value("messages").toArray();
    const QString told = QStringLiteral("업로드 큐를 복구했습니다\n") + notices(*m_agent).first();
    QVERIFY2(std::any_of(messages.begin(), messages.end(),
                 [&](const QJsonValue &message) { return message.toString().startsWith(told); }),
        qPrintable(QJsonDocument(messages).toJson()));
    QCOMPARE(m_agent->files().size(), kept + 4);
    QVERIFY(submit(job(QStringLiteral("after"), 7000, 5)));
    QCOMPARE(QDir(AgentFixture::dataFolder())
                 .entryList({ QStringLiteral("upload-queue.db.damaged-*") })
                 .size(),
        1);

    m_agent->kill();
    QVERIFY(m_agent->start());
    QCOMPARE(m_agent->files().size(), kept + 4 + 5);
    QVERIFY(notices(*m_agent).isEmpty());
}

// Two files of a job reached the server, the third is held back, so the job
// is unfinished; then the queue is damaged. The rebuilt queue takes the job
// in again from the journal and knows which files were sent: those end done
// at once, and only the third goes to the server.
void tst_AgentQueueFaults::filesSentBeforeTheDamageAreNotSentAgain_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::newRow("the page of the files") << QStringLiteral("files");
    QTest::newRow("the whole file") << QString();
}

void tst_AgentQueueFaults::filesSentBeforeTheDamageAreNotSentAgain()
{
    QFETCH(QString, damaged);
    const QString folder = QStringLiteral("sent-%1").arg(QTest::currentDataTag());
    const QStringList names { QStringLiteral("a.bin"), QStringLiteral("b.bin"),
        QStringLiteral("c.bin") };
    for (const QString &name : names) {
        QVERIFY(QDir().mkpath(m_files.filePath(folder)));
        QFile file(m_files.filePath(folder + QLatin1Char('/') + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(5000, name.at(0).toLatin1())) == 5000);
    }
    m_tus->clearEvents();
    QVERIFY(m_agent->start());
    QVERIFY(request({ { "cmd", "pause" }, { "file", "all" } }));
    QVERIFY(registerContentFolder(*m_control, m_rows, m_files.filePath(folder), folder));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(names.at(2)), QStringLiteral("waiting"), checkTimeoutMs);
    // Held, each file paused by itself, then two of them resumed by themselves.
    const auto command = [this](const char *name, const QString &file) {
        return request({ { "cmd", name },
            { "file", m_agent->file(file).value(QLatin1String("id")).toDouble() } });
    };
    for (const QString &name : names)
        QVERIFY(command("pause", name));
    for (const QString &name : names.mid(0, 2)) {
        QVERIFY(command("resume", name));
        QTRY_COMPARE_WITH_TIMEOUT(m_agent->state(name), QStringLiteral("done"), checkTimeoutMs);
    }
    QCOMPARE(m_agent->state(names.at(2)), QStringLiteral("paused"));
    m_agent->kill();
    QVERIFY(damage(damaged));

    QVERIFY(m_agent->start());
    QTRY_COMPARE_WITH_TIMEOUT(m_agent->state(names.at(2)), QStringLiteral("done"), checkTimeoutMs);
    for (const QString &name : names.mid(0, 2)) {
        QCOMPARE(m_agent->state(name), QStringLiteral("done"));
        QCOMPARE(m_agent->file(name).value(QLatin1String("reason")).toString(),
            QStringLiteral("이미 보낸 파일입니다"));
    }
    QStringList stored;
    for (const QJsonObject &event : m_tus->events(QStringLiteral("complete")))
        stored.append(event.value(QLatin1String("filename")).toString());
    stored.sort();
    QCOMPARE(stored, names);
}

// SQLite maps a "-shm" file it finds; one made read-only or immutable meant a
// SIGBUS. The agent's queue never uses one.
void tst_AgentQueueFaults::unwritableSharedMemoryFileIsNeverUsed()
{
    const QString shm = queuePath() + QStringLiteral("-shm");
    QVERIFY(QDir().mkpath(AgentFixture::dataFolder()));
    {
        QFile file(shm);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!setTestFileImmutable(shm, true))
        QVERIFY(QFile::setPermissions(shm, QFile::ReadOwner));
    QVERIFY(m_agent->start());
    QVERIFY(submit(job(QStringLiteral("key"), 1, 3)));
    QCOMPARE(m_agent->files().size(), 3);
    m_agent->kill();
    QVERIFY(m_agent->start());
    QCOMPARE(m_agent->files().size(), 3);
}

// A queue that cannot be written at start: the agent goes on in a new file
// beside it, or in its cache folder when its folder cannot be written either
// (the one-agent lock goes there too), made of the old file's rows; it tells
// the seller why and keeps to the new file at the next start.
void tst_AgentQueueFaults::immutableQueueMovesAndKeepsItsJobs_data()
{
    QTest::addColumn<bool>("folder"); // the folder immutable, not the file
    QTest::addColumn<QString>("moved");
    QTest::newRow("the file")
        << false
        << QDir(AgentFixture::dataFolder()).filePath(QStringLiteral("upload-queue-moved.db"));
    QTest::newRow("its folder")
        << true << QDir(cacheFolder()).filePath(QStringLiteral("upload-queue-moved.db"));
}

void tst_AgentQueueFaults::immutableQueueMovesAndKeepsItsJobs()
{
    QFETCH(bool, folder);
    QFETCH(QString, moved);
    QVERIFY(m_agent->start());
    QVERIFY(submit(job(QStringLiteral("key"), 1, 3)));
    // Ended cleanly, the queue leaves no journal file a write could use.
    QCOMPARE(m_agent->terminate(), 0);
    if (!setTestFileImmutable(folder ? AgentFixture::dataFolder() : queuePath(), true))
        QSKIP("making a file immutable needs root and chattr");
    QVERIFY2(m_agent->start(), qPrintable(m_agent->output()));
    const QStringList told = notices(*m_agent);
    QCOMPARE(told.size(), 1);
    QVERIFY2(
        told.first().startsWith(QStringLiteral("업로드 큐 파일 %1에 쓸 수 없어(").arg(queuePath()))
            && told.first().contains(QStringLiteral(") %1에서 이어 갑니다.").arg(moved)),
        qPrintable(told.first()));
    QCOMPARE(m_agent->files().size(), 3);
    QVERIFY(submit(job(QStringLiteral("key-2"), 10, 2)));

    m_agent->kill();
    QVERIFY(m_agent->start());
    QCOMPARE(m_agent->files().size(), 5);
    QVERIFY(notices(*m_agent).isEmpty());
}

// Checking the files of a big job takes a while; the agent answers meanwhile,
// and the files checked so far are already stored.
void tst_AgentQueueFaults::bigJobIsCheckedWhileTheAgentAnswers()
{
    const int count = 3000;
    QDir().mkpath(m_files.filePath(QStringLiteral("big")));
    for (int i = 0; i < count; ++i) {
        QFile file(m_files.filePath(QStringLiteral("big/%1.bin").arg(i, 5, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(100, char('a' + i % 26)) + QByteArray::number(i)) > 0);
    }
    QVERIFY(m_agent->start());
    QString reason;
    // Held: the checked files wait instead of going out.
    QVERIFY(AgentClient::request({ { "cmd", "pause" }, { "file", "all" } }, answerTimeoutMs, reason)
                .value(QLatin1String("ok"))
                .toBool());
    wwPaxendoControl control;
    QVERIFY(control.initUploadEngine());
    QString nickname;
    QVERIFY(control.login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, reason));
    QStandardItemModel rows;
    auto content = newContentRecord();
    rows.appendRow(content->item);
    content->path = m_files.filePath(QStringLiteral("big"));
    content->title = QStringLiteral("큰 작업");
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    content->scanContentFiles();
    QCOMPARE(content->files.size(), count);
    QVERIFY(control.registerContent(content));

    // One answer shows the job part checked, part still to check.
    const auto partlyChecked = [this] {
        QSet<QString> states;
        for (const QJsonValue &file : m_agent->files())
            states.insert(file.toObject().value(QLatin1String("state")).toString());
        return states.contains(QStringLiteral("resolving"))
            && states.contains(QStringLiteral("waiting"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(partlyChecked(), checkTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->status().value(QLatin1String("files")).toArray().size(), count, checkTimeoutMs);
    const auto allWaiting = [this] {
        for (const QJsonValue &file : m_agent->files()) {
            if (file.toObject().value(QLatin1String("state")).toString()
                != QLatin1String("waiting"))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allWaiting(), checkTimeoutMs);
}

// The engine's hand-over waits for the agent (here: for it to start), and
// the window of the program that loaded it goes on painting meanwhile: the
// caller's queued events run before UpLoadEnd returns.
void tst_AgentQueueFaults::handOverRunsTheCallersEvents()
{
    UploadEngineHost host;
    QVERIFY(host.setControl(paxendoUploadEngineClassId()));
    host.dynamicCall("UpLoadInit()");
    host.dynamicCall("UpLoadInfo(const QString&)", { QStringLiteral("50001") });
    bool returned = false;
    bool ranWhileWaiting = false;
    QTimer::singleShot(0, this, [&] { ranWhileWaiting = !returned; });
    host.dynamicCall("UpLoadEnd(const QString&, const QString&)",
        { QStringLiteral("demo"), QStringLiteral("hand-over-key") });
    returned = true;
    QVERIFY(ranWhileWaiting);
    // The engine started the agent, which took the job.
    QCOMPARE(m_agent->files().size(), 1);
}

QTEST_MAIN(tst_AgentQueueFaults)
#include "tst_agentqueuefaults.moc"
