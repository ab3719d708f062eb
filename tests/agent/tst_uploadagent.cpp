#include "agent/agentclient.h"
#include "agent/agentendpoint.h"
#include "agent/queuedfile.h"
#include "data/contentdata.h"
#include "site/wwpaxendocontrol.h"
#include "tests/agent/agentfixture.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/tusserverfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

IsolatedHome home;

const QByteArray lookupPath = "/module/upload_files.php";
constexpr qint64 bigSize = 200LL * 1024 * 1024;
constexpr qint64 block = 1024 * 1024;
// What may be read beyond a file's bytes: the requests' headers and at most
// one buffer of the agent that the kill cut short.
constexpr qint64 slack = 1024 * 1024;
constexpr int uploadTimeoutMs = 60000;

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex()
                                                                 : QByteArray();
}

} // namespace

// The agent as users get it: a real process started by the shipped engine or
// by hand, the registration through the site control against sitesim, and
// the files sent to the real tus server, which checks them.
class tst_UploadAgent : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void registeredFilesArriveIntact();
    void killedAgentResumesFromTheServersOffset();
    void terminatedAgentEndsCleanlyAndResumes();
    void serverRestartMidFileIsRetried();
    void hovlinkResumeEndsAtOnceAndTheAgentFinishes();
    void badFilesFailWithTheirReasonsAndTheRestGoesOn();
    void sameJobTwiceUploadsOnce();

private:
    // A file whose every MiB differs from the others, so bytes sent to the
    // wrong offset show in its digest.
    QString writeFile(const QString &relativePath, qint64 size);
    bool registerFolder(const QString &relativeFolder, const QString &title);
    // The upload key of the last registration, as the agent used it.
    QString lastKey() const;
    QString idxOfTitle(const QString &title);
    void limitBandwidth(int kib);
    // Registers one file of the size in the folder and returns its path once
    // the agent, limited to kib KiB/s, has sent more than a quarter of it.
    QString sendingBigFile(const QString &folder, qint64 size, int kib);
    void checkStored(const QString &name, const QString &source);
    // Starts the stopped agent again without a bandwidth limit: the big file,
    // not complete before, ends stored whole from its one creation.
    void finishAfterRestart(const QString &big);
    void checkKeyOnlyInQueue(const QString &key);
    // The creation requests the server received.
    int posts() const;

    QTemporaryDir m_files;
    QStandardItemModel m_rows;
    TusServerFixture *m_tus = nullptr;
    SiteFixture *m_site = nullptr;
    wwPaxendoControl *m_control = nullptr;
    AgentFixture *m_agent = nullptr;
    QByteArray m_block;
};

void tst_UploadAgent::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_tus = new TusServerFixture({ QStringLiteral("--refuse-name"), QStringLiteral("refused") });
    QVERIFY(m_tus->isReady());
    m_site = new SiteFixture(
        m_tus->confLines() + "[engine]\nfolder=" PAXENDO_PROGRAM_DIR "/engines\n");
    QVERIFY(m_site->isReady());
    qputenv("PAXENDO_UPLOAD_AGENT", PAXENDO_PROGRAM_DIR "/uploadagent");
    qputenv("PAXENDO_AGENT_RETRY_MS", "0,50,100,200,500");
    m_control = new wwPaxendoControl;
    QVERIFY(m_control->initUploadEngine());
    QString nickname;
    QString message;
    QVERIFY(
        m_control->login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    m_block.resize(int(block));
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(m_block.data()), int(block / 4));
}

void tst_UploadAgent::cleanupTestCase()
{
    delete m_control;
    delete m_site;
    delete m_tus;
}

void tst_UploadAgent::init()
{
    m_agent = new AgentFixture;
    m_tus->clearEvents();
    m_site->server().clearRequests();
}

void tst_UploadAgent::cleanup()
{
    m_agent->kill();
    delete m_agent;
    AgentFixture::clearData();
    QFile::remove(QDir::home().filePath(QStringLiteral(".config/Paxendo/zezar_ivoduv.conf")));
    QDir(m_files.path()).removeRecursively();
    QDir().mkpath(m_files.path());
    m_rows.clear();
}

QString tst_UploadAgent::writeFile(const QString &relativePath, qint64 size)
{
    const QString path = m_files.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    for (qint64 at = 0; at < size; at += block) {
        QByteArray piece = m_block.left(int(std::min(block, size - at)));
        const QByteArray stamp = QByteArray::number(at) + relativePath.toUtf8();
        piece.replace(0, std::min(stamp.size(), piece.size()), stamp.left(piece.size()));
        if (file.write(piece) != piece.size())
            return QString();
    }
    return path;
}

bool tst_UploadAgent::registerFolder(const QString &relativeFolder, const QString &title)
{
    auto content = QSharedPointer<CONTENT_DATA>::create();
    m_rows.appendRow(content->item);
    content->path = m_files.filePath(relativeFolder);
    content->title = title;
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    content->scanContentFiles();
    return m_control->registerContent(content);
}

QString tst_UploadAgent::lastKey() const
{
    const QList<sitesim::Request> lookups = m_site->server().requests(lookupPath);
    return lookups.isEmpty() ? QString() : lookups.last().formValue(QStringLiteral("key"));
}

QString tst_UploadAgent::idxOfTitle(const QString &title)
{
    QString found;
    m_control->queryContentList(
        QString(), QString(), 100, [&](const QString &idx, int, const QString &listed, auto &&...) {
            if (listed == title)
                found = idx;
        });
    return found;
}

// The agent reads its settings at start.
void tst_UploadAgent::limitBandwidth(int kib)
{
    QSettings settings(QDir::home().filePath(QStringLiteral(".config/Paxendo/zezar_ivoduv.conf")),
        QSettings::IniFormat);
    settings.setValue(QStringLiteral("upload_bandwidth_kib"), kib);
}

QString tst_UploadAgent::sendingBigFile(const QString &folder, qint64 size, int kib)
{
    const QString path = writeFile(folder + QStringLiteral("/big.bin"), size);
    limitBandwidth(kib);
    if (path.isEmpty() || !m_agent->start() || !registerFolder(folder, folder))
        return QString();
    const auto sent = [this] {
        return qint64(
            m_agent->file(QStringLiteral("big.bin")).value(QLatin1String("offset")).toDouble());
    };
    return QTest::qWaitFor([&] { return sent() > size / 4; }, uploadTimeoutMs) ? path : QString();
}

void tst_UploadAgent::checkStored(const QString &name, const QString &source)
{
    QJsonObject complete;
    for (const QJsonObject &event : m_tus->events(QStringLiteral("complete"))) {
        if (event.value(QLatin1String("filename")).toString() == name)
            complete = event;
    }
    QVERIFY2(!complete.isEmpty(), qPrintable(name));
    QVERIFY2(complete.value(QLatin1String("ok")).toBool(),
        qPrintable(complete.value(QLatin1String("reason")).toString()));
    QCOMPARE(sha256Of(complete.value(QLatin1String("path")).toString()), sha256Of(source));
}

void tst_UploadAgent::finishAfterRestart(const QString &big)
{
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 0);
    limitBandwidth(0);
    QVERIFY(m_agent->start());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("done"), uploadTimeoutMs);
    checkStored(QStringLiteral("big.bin"), big);
    QCOMPARE(posts(), 1);
}

int tst_UploadAgent::posts() const
{
    int posts = 0;
    for (const QJsonObject &event : m_tus->events(QStringLiteral("request")))
        posts += event.value(QLatin1String("method")).toString() == QLatin1String("POST");
    return posts;
}

// The key may lie only in the owner-only queue; not in any log, window text
// or other file of the user.
void tst_UploadAgent::checkKeyOnlyInQueue(const QString &key)
{
    QVERIFY(key.size() >= 16);
    QVERIFY2(!m_agent->output().contains(key), "the agent logged the key");
    const QJsonObject status = m_agent->status();
    QVERIFY(!status.isEmpty());
    QVERIFY(!QJsonDocument(status).toJson().contains(key.toUtf8()));
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The server's own store keeps the metadata it was sent.
        if (path.startsWith(m_tus->folder()))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (!file.readAll().contains(key.toUtf8()))
            continue;
        QVERIFY2(QFileInfo(path).fileName().startsWith(QLatin1String("upload-queue.db")),
            qPrintable(path));
        QCOMPARE(file.permissions()
                & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions());
    }
}

void tst_UploadAgent::registeredFilesArriveIntact()
{
    const QStringList names { QStringLiteral("a.mp4"), QStringLiteral("b.mkv"),
        QStringLiteral("c.avi") };
    const QList<qint64> sizes { 10, 3 * block + 17, 1058816 };
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(!writeFile(QStringLiteral("three/") + names.at(i), sizes.at(i)).isEmpty());
    QVERIFY(registerFolder(QStringLiteral("three"), QStringLiteral("세 파일")));
    for (const QString &name : names)
        QTRY_COMPARE_WITH_TIMEOUT(m_agent->state(name), QStringLiteral("done"), uploadTimeoutMs);
    for (const QString &name : names)
        checkStored(name, m_files.filePath(QStringLiteral("three/") + name));

    // The window came up with the job and shows every row done.
    const QJsonObject window = m_agent->status().value(QLatin1String("window")).toObject();
    QVERIFY(window.value(QLatin1String("visible")).toBool());
    const QJsonArray rows = window.value(QLatin1String("rows")).toArray();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY2(rows.at(i).toString().startsWith(names.at(i) + QStringLiteral(" | ")),
            qPrintable(rows.at(i).toString()));
        QVERIFY2(rows.at(i).toString().endsWith(QStringLiteral(" | 완료")),
            qPrintable(rows.at(i).toString()));
    }
    QTRY_COMPARE(m_agent->status()
                     .value(QLatin1String("window"))
                     .toObject()
                     .value(QLatin1String("total"))
                     .toString(),
        QStringLiteral("파일 3개 중 3개 완료 · 4.01MB / 4.01MB"));
    checkKeyOnlyInQueue(lastKey());
}

void tst_UploadAgent::killedAgentResumesFromTheServersOffset()
{
    const QString big = sendingBigFile(QStringLiteral("big"), bigSize, 64 * 1024);
    QVERIFY(!big.isEmpty());
    m_agent->kill();
    finishAfterRestart(big);
    if (QTest::currentTestFailed())
        return;
    // The second run went on from the offset the server reported.
    const QList<QJsonObject> requests = m_tus->events(QStringLiteral("request"));
    QStringList methods;
    for (const QJsonObject &request : requests)
        methods.append(request.value(QLatin1String("method")).toString());
    const int head = methods.indexOf(QStringLiteral("HEAD"));
    QVERIFY2(head > 0, qPrintable(methods.join(QLatin1Char(' '))));
    QCOMPARE(methods.value(head + 1), QStringLiteral("PATCH"));
    QVERIFY(
        requests.at(head + 1).value(QLatin1String("offset")).toString().toLongLong() > bigSize / 4);

    checkKeyOnlyInQueue(lastKey());
    m_agent->kill();
    bool allClosed = false;
    QTRY_VERIFY_WITH_TIMEOUT(m_tus->bytesRead(allClosed) > 0 && allClosed, uploadTimeoutMs);
    QVERIFY2(m_tus->bytesRead(allClosed) <= bigSize + slack,
        qPrintable(QString::number(m_tus->bytesRead(allClosed))));
}

// A logout: the agent stops the PATCH under way, writes down how far it got
// and ends normally, also with a client still connected to its socket.
void tst_UploadAgent::terminatedAgentEndsCleanlyAndResumes()
{
    const QString big = sendingBigFile(QStringLiteral("logout"), bigSize, 64 * 1024);
    QVERIFY(!big.isEmpty());
    QString reason;
    const QString socketPath = AgentEndpoint::socketPath(reason);
    QLocalSocket client;
    client.connectToServer(socketPath);
    QVERIFY(client.waitForConnected(5000));
    const qint64 sent = qint64(
        m_agent->file(QStringLiteral("big.bin")).value(QLatin1String("offset")).toDouble());
    QCOMPARE(m_agent->terminate(), 0);
    QVERIFY2(m_agent->output().contains(QStringLiteral("[uploadagent] 끝")),
        qPrintable(m_agent->output()));
    QVERIFY(!QFileInfo::exists(socketPath));
    {
        QSqlDatabase queue = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "terminated");
        queue.setDatabaseName(QDir(AgentFixture::dataFolder()).filePath("upload-queue.db"));
        QVERIFY(queue.open());
        QSqlQuery file(QStringLiteral("SELECT state, offset FROM files"), queue);
        QVERIFY(file.next());
        QCOMPARE(file.value(0).toInt(), int(QueuedFile::Waiting));
        QVERIFY2(file.value(1).toLongLong() >= sent,
            qPrintable(QStringLiteral("%1 < %2").arg(file.value(1).toLongLong()).arg(sent)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("terminated"));
    finishAfterRestart(big);
}

void tst_UploadAgent::serverRestartMidFileIsRetried()
{
    const QString big = sendingBigFile(QStringLiteral("restart"), bigSize, 64 * 1024);
    QVERIFY(!big.isEmpty());
    m_tus->kill();
    // The retries come quickly one after another (the injected waits): the
    // log shows them, where a look at the state may fall between two.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_agent->output().contains(QStringLiteral("ms 뒤 다시 시도")), uploadTimeoutMs);
    QVERIFY(m_tus->restart());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("done"), uploadTimeoutMs);
    checkStored(QStringLiteral("big.bin"), big);
    QCOMPARE(posts(), 1);
}

void tst_UploadAgent::hovlinkResumeEndsAtOnceAndTheAgentFinishes()
{
    const QString big = sendingBigFile(QStringLiteral("half"), bigSize / 2, 32 * 1024);
    QVERIFY(!big.isEmpty());
    m_agent->kill();
    limitBandwidth(0);

    const QString key = lastKey();
    const QString idx = idxOfTitle(QStringLiteral("half"));
    QVERIFY(!idx.isEmpty());
    QProcess hovlink;
    hovlink.setProcessChannelMode(QProcess::MergedChannels);
    hovlink.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/hovlink"),
        { QStringLiteral("paxendoupload://resume?user=demo&userpw=%1&item=%2").arg(key, idx) });
    QVERIFY(hovlink.waitForFinished(20000));
    QCOMPARE(hovlink.exitCode(), 0);
    const QString output = QString::fromUtf8(hovlink.readAll());
    QVERIFY2(
        output.contains(QStringLiteral("업로드 에이전트가 작업을 받았습니다")), qPrintable(output));
    QVERIFY(!output.contains(key));

    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("done"), uploadTimeoutMs);
    checkStored(QStringLiteral("big.bin"), big);
    QCOMPARE(posts(), 1);
    checkKeyOnlyInQueue(key);
}

void tst_UploadAgent::badFilesFailWithTheirReasonsAndTheRestGoesOn()
{
    const QString changed = writeFile(QStringLiteral("bad/changed.bin"), 5000);
    const QString vanished = writeFile(QStringLiteral("bad/vanished.bin"), 5000);
    QVERIFY(!writeFile(QStringLiteral("bad/refused.bin"), 5000).isEmpty());
    const QString good = writeFile(QStringLiteral("bad/good.bin"), 2 * block);
    // "x\y.bin" and "x/y.bin" are both "x\y.bin" in the site's entry.
    QVERIFY(!writeFile(QStringLiteral("bad/x\\y.bin"), 100).isEmpty());
    QVERIFY(!writeFile(QStringLiteral("bad/x/y.bin"), 100).isEmpty());
    QVERIFY(!good.isEmpty() && !changed.isEmpty() && !vanished.isEmpty());
    QVERIFY(m_agent->start());
    QVERIFY(m_agent->files().isEmpty());
    // Pausing all holds the new job's files after their first check, until
    // the files have changed under them.
    QString reason;
    QVERIFY(AgentClient::request({ { "cmd", "pause" }, { "file", "all" } }, 5000, reason)
                .value("ok")
                .toBool());
    QVERIFY(registerFolder(QStringLiteral("bad"), QStringLiteral("문제 파일")));
    QTRY_COMPARE(m_agent->state(QStringLiteral("changed.bin")), QStringLiteral("waiting"));
    QVERIFY(QFile::remove(vanished));
    QFile file(changed);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.write("changed") == 7);
    file.close();
    QVERIFY(AgentClient::request({ { "cmd", "resume" }, { "file", "all" } }, 5000, reason)
                .value("ok")
                .toBool());

    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("good.bin")), QStringLiteral("done"), uploadTimeoutMs);
    // Without a display there is no window; the log tells what happened.
    QVERIFY(!m_agent->status().contains(QLatin1String("window")));
    const QStringList failed { QStringLiteral("changed.bin"), QStringLiteral("vanished.bin"),
        QStringLiteral("refused.bin"), QStringLiteral("y.bin") };
    for (const QString &name : failed)
        QTRY_COMPARE_WITH_TIMEOUT(m_agent->state(name), QStringLiteral("failed"), uploadTimeoutMs);
    QCOMPARE(m_agent->file(QStringLiteral("changed.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("등록한 뒤 파일이 바뀌었습니다"));
    QCOMPARE(
        m_agent->file(QStringLiteral("vanished.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("파일이 없습니다 (삭제되었거나 옮겨졌습니다)"));
    QCOMPARE(m_agent->file(QStringLiteral("refused.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("서버가 업로드를 거부했습니다 (HTTP 403)"));
    QCOMPARE(m_agent->file(QStringLiteral("y.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("같은 경로로 읽히는 파일이 여럿이라 어느 파일인지 알 수 없습니다"));
    checkStored(QStringLiteral("good.bin"), good);
    // The state is asked over the socket; the log line may still be on its way.
    QTRY_VERIFY2(
        m_agent->output().contains(QStringLiteral("vanished.bin 보내지 않음: 파일이 없습니다")),
        qPrintable(m_agent->output()));
    // Only the good file and the refused one reached the server, the refused one once.
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 1);
    QCOMPARE(m_tus->events(QStringLiteral("refused")).size(), 1);
    QCOMPARE(posts(), 2);
}

void tst_UploadAgent::sameJobTwiceUploadsOnce()
{
    QVERIFY(!writeFile(QStringLiteral("twice/one.bin"), 3 * block).isEmpty());
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("twice"), QStringLiteral("두 번")));
    QTRY_VERIFY(!lastKey().isEmpty());
    const QString key = lastKey();
    const QString idx = idxOfTitle(QStringLiteral("두 번"));
    QProcess hovlink;
    hovlink.setProcessChannelMode(QProcess::MergedChannels);
    hovlink.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/hovlink"),
        { QStringLiteral("paxendoupload://resume?user=demo&userpw=%1&item=%2").arg(key, idx) });
    QVERIFY(hovlink.waitForFinished(20000));
    const QString output = QString::fromUtf8(hovlink.readAll());
    QVERIFY2(
        output.contains(QStringLiteral("업로드 에이전트가 작업을 받았습니다")), qPrintable(output));
    QTRY_COMPARE_WITH_TIMEOUT(m_agent->files().size(), 2, uploadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_agent->files().at(0).toObject().value(QLatin1String("state")) == QLatin1String("done")
            && m_agent->files().at(1).toObject().value(QLatin1String("state"))
                == QLatin1String("merged"),
        uploadTimeoutMs);
    QCOMPARE(posts(), 1);
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 1);
}

QTEST_MAIN(tst_UploadAgent)
#include "tst_uploadagent.moc"
