#include "agent/agentclient.h"
#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "agent/agentspool.h"
#include "agent/queuedfile.h"
#include "base/utilities.h"
#include "data/contentdata.h"
#include "data/settingskeys.h"
#include "frame/entryrow.h"
#include "site/wwpaxendocontrol.h"
#include "tests/agent/agentfixture.h"
#include "tests/agent/contentregistration.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/squidfixture.h"
#include "tests/common/tusserverfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

IsolatedHome home;

const QByteArray lookupPath = "/module/upload_files.php";
const QByteArray engineConf = "[engine]\nfolder=" PAXENDO_PROGRAM_DIR "/engines\n";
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

// The agent's writes past a size limit fail as on a full disk (the soft
// limit set on the running process, far below its queue's size, and lifted
// again).
bool limitWrites(qint64 pid, const QString &bytes)
{
    return QProcess::execute(QStringLiteral("prlimit"),
               { QStringLiteral("--pid"), QString::number(pid),
                   QStringLiteral("--fsize=%1").arg(bytes) })
        == 0;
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
    void killedAgentResumesFromTheServersOffset_data();
    void killedAgentResumesFromTheServersOffset();
    void autostartedAgentWithNothingToSendEnds();
    void networkBackEndsTheRetryWaitAtOnce();
    void terminatedAgentEndsCleanlyAndResumes();
    void fileWrittenWhileTheAgentWasDownIsNotResumed();
    void serverRestartMidFileIsRetried();
    void hovlinkResumeEndsAtOnceAndTheAgentFinishes();
    void badFilesFailWithTheirReasonsAndTheRestGoesOn();
    void sameJobTwiceUploadsOnce();
    void missingAgentKeepsTheJobForTheNextStart();
    void fullDiskLosesNoJobAndUsesNoUnwrittenAddress();
    void vanishedFileIsToldFirstInTheWindow();
    void fileChangedWhileSentNeverEndsDone_data();
    void fileChangedWhileSentNeverEndsDone();
    void linkSwappedInSendsNoOtherBytes_data();
    void linkSwappedInSendsNoOtherBytes();
    void endedAtRandomPointsStoresEachFileOnce();
    void strictServerStoresEachFileOnceThoughACreationAnswerIsLost_data();
    void strictServerStoresEachFileOnceThoughACreationAnswerIsLost();
    void emptyFileCreationCutByAKillIsNotMadeAgain();
    void uploadGoneAfterServerRestartIsCreatedAgain();
    void busyServerIsAskedAgainNoSoonerThanItSaid();
    void proxyRefusalFailsTheFileAtOnce();
    void uploadGoesThroughTheSystemsSquid();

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
    // The command of the user's autostart entry that "--autostart on" wrote.
    QStringList autostartCommand();
    // The server's completions of the file of that name.
    QList<QJsonObject> completions(const QString &name) const;
    // Starts the stopped agent again without a bandwidth limit, with the
    // arguments given: the big file, not complete before, ends stored whole
    // from its one creation.
    void finishAfterRestart(const QString &big, const QStringList &arguments = QStringList());
    void checkKeyOnlyInQueue(const QString &key);
    // The creation requests the server received.
    int posts() const;
    // The addresses the server received requests of this method for.
    QStringList urlsOf(const QString &method) const;

    QTemporaryDir m_files;
    QStandardItemModel m_rows;
    TusServerFixture *m_tus = nullptr;
    SiteFixture *m_site = nullptr;
    wwPaxendoControl *m_control = nullptr;
    AgentFixture *m_agent = nullptr;
    QByteArray m_block;
    // While this file exists the tus server keeps each creation's answer back.
    QString m_holdCreations;
};

void tst_UploadAgent::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_holdCreations = QDir::temp().filePath(QStringLiteral("hold-creations"));
    m_tus = new TusServerFixture({ QStringLiteral("--refuse-name"), QStringLiteral("refused"),
        QStringLiteral("--hold-creations-while"), m_holdCreations });
    QVERIFY(m_tus->isReady());
    m_site = new SiteFixture(m_tus->confLines() + engineConf);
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
    QFile::remove(m_holdCreations);
    m_site->rewriteConf(m_tus->confLines() + engineConf);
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
    return registerContentFolder(*m_control, m_rows, m_files.filePath(relativeFolder), title);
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

QList<QJsonObject> tst_UploadAgent::completions(const QString &name) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &event : m_tus->events(QStringLiteral("complete"))) {
        if (event.value(QLatin1String("filename")).toString() == name)
            found.append(event);
    }
    return found;
}

void tst_UploadAgent::checkStored(const QString &name, const QString &source)
{
    const QList<QJsonObject> all = completions(name);
    QVERIFY2(all.size() == 1,
        qPrintable(QStringLiteral("%1 stored %2 times").arg(name).arg(all.size())));
    const QJsonObject complete = all.first();
    QVERIFY2(complete.value(QLatin1String("ok")).toBool(),
        qPrintable(complete.value(QLatin1String("reason")).toString()));
    QCOMPARE(sha256Of(complete.value(QLatin1String("path")).toString()), sha256Of(source));
}

void tst_UploadAgent::finishAfterRestart(const QString &big, const QStringList &arguments)
{
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 0);
    limitBandwidth(0);
    QVERIFY(m_agent->start(AgentFixture::Display::None, 0, arguments));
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

QStringList tst_UploadAgent::urlsOf(const QString &method) const
{
    QStringList urls;
    for (const QJsonObject &event : m_tus->events(QStringLiteral("request"))) {
        if (event.value(QLatin1String("method")).toString() == method)
            urls.append(event.value(QLatin1String("url")).toString());
    }
    return urls;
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
    // An empty file is complete with its creation, on this server too.
    const QStringList names { QStringLiteral("a.mp4"), QStringLiteral("b.mkv"),
        QStringLiteral("c.avi"), QStringLiteral("d.mp4") };
    const QList<qint64> sizes { 10, 3 * block + 17, 1058816, 0 };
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
    QCOMPARE(rows.size(), 4);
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
        QStringLiteral("파일 4개 중 4개 완료 · 4.01MB / 4.01MB"));
    checkKeyOnlyInQueue(lastKey());
}

QStringList tst_UploadAgent::autostartCommand()
{
    QProcess setter;
    setter.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent"),
        { QStringLiteral("--autostart"), QStringLiteral("on") });
    if (!setter.waitForFinished() || setter.exitCode() != 0)
        return QStringList();
    QFile entry(
        QDir::home().filePath(QStringLiteral(".config/autostart/com.paxendo.uploadagent.desktop")));
    if (!entry.open(QIODevice::ReadOnly))
        return QStringList();
    // As a session starts it: the Exec line, its key-file escapes undone,
    // split by the shell's rules.
    for (const QByteArray &line : entry.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QProcess::splitCommand(
                QString::fromUtf8(line.mid(5)).replace(QLatin1String("\\\\"), QLatin1String("\\")));
    }
    return QStringList();
}

void tst_UploadAgent::killedAgentResumesFromTheServersOffset_data()
{
    QTest::addColumn<bool>("atLogin");
    QTest::newRow("started again") << false;
    QTest::newRow("started by the autostart entry") << true;
}

void tst_UploadAgent::killedAgentResumesFromTheServersOffset()
{
    QFETCH(bool, atLogin);
    const QString big = sendingBigFile(QStringLiteral("big"), bigSize, 64 * 1024);
    QVERIFY(!big.isEmpty());
    m_agent->kill();
    const QStringList command = atLogin ? autostartCommand() : QStringList();
    if (atLogin)
        QCOMPARE(command.value(0), QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent"));
    finishAfterRestart(big, command.mid(1));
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

// With nothing unfinished, the agent a session starts ends at once.
void tst_UploadAgent::autostartedAgentWithNothingToSendEnds()
{
    QVERIFY(!writeFile(QStringLiteral("idle/one.bin"), block).isEmpty());
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("idle"), QStringLiteral("idle")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("one.bin")), QStringLiteral("done"), uploadTimeoutMs);
    m_agent->kill();

    const QStringList command = autostartCommand();
    QVERIFY(!command.isEmpty());
    QProcess started;
    started.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    started.start(command.first(), command.mid(1));
    QVERIFY(started.waitForFinished());
    qInfo("the autostarted agent ended after %lld ms", clock.elapsed());
    QCOMPARE(started.exitStatus(), QProcess::NormalExit);
    QCOMPARE(started.exitCode(), 0);
    QVERIFY(
        QString::fromUtf8(started.readAll()).contains(QStringLiteral("보낼 파일이 없어 끝냅니다")));

    // Switched off, the entry is gone again (no package entry here to hide).
    QProcess off;
    off.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent"),
        { QStringLiteral("--autostart"), QStringLiteral("off") });
    QVERIFY(off.waitForFinished());
    QCOMPARE(off.exitCode(), 0);
    QVERIFY(!QFile::exists(QDir::home().filePath(
        QStringLiteral(".config/autostart/com.paxendo.uploadagent.desktop"))));
}

// The network is lost while the retry schedule's next wait is ten minutes:
// the agent notices the upload host coming back and goes on at once.
void tst_UploadAgent::networkBackEndsTheRetryWaitAtOnce()
{
    const QByteArray schedule = qgetenv("PAXENDO_AGENT_RETRY_MS");
    qputenv("PAXENDO_AGENT_RETRY_MS", "0,600000");
    const QString big = sendingBigFile(QStringLiteral("outage"), bigSize / 4, 64 * 1024);
    qputenv("PAXENDO_AGENT_RETRY_MS", schedule);
    QVERIFY(!big.isEmpty());
    m_tus->kill();
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("retrying"), uploadTimeoutMs);
    QVERIFY(m_tus->restart());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("done"), uploadTimeoutMs);
    checkStored(QStringLiteral("big.bin"), big);
    QVERIFY(m_agent->output().contains(QStringLiteral("업로드 서버에 다시 연결됩니다")));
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

// Between a kill and the next start the file is written again, its size and
// fingerprint unchanged: the upload begun with the old bytes is deleted, not
// resumed, and the file fails with why.
void tst_UploadAgent::fileWrittenWhileTheAgentWasDownIsNotResumed()
{
    const QString big = sendingBigFile(QStringLiteral("rewritten"), bigSize, 64 * 1024);
    QVERIFY(!big.isEmpty());
    m_agent->kill();
    QFile file(big);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
        QFileDevice::FileModificationTime));
    file.close();
    const QStringList patched = urlsOf(QStringLiteral("PATCH"));
    QVERIFY(!patched.isEmpty());

    limitBandwidth(0);
    QVERIFY(m_agent->start());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("failed"), uploadTimeoutMs);
    QCOMPARE(m_agent->file(QStringLiteral("big.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("전송 중에 파일이 바뀌었습니다"));
    QTRY_COMPARE(urlsOf(QStringLiteral("DELETE")), QStringList { patched.first() });
    QCOMPARE(urlsOf(QStringLiteral("PATCH")), patched);
    QVERIFY(completions(QStringLiteral("big.bin")).isEmpty());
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
        QStringLiteral("서버가 업로드를 거부했습니다 (HTTP 403): upload refused"));
    QCOMPARE(m_agent->file(QStringLiteral("y.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("같은 경로로 읽히는 파일이 여럿이라 어느 파일인지 알 수 없습니다"));
    checkStored(QStringLiteral("good.bin"), good);
    // The state is asked over the socket; the log line may still be on its way.
    QTRY_VERIFY2(m_agent->output().contains(QStringLiteral("vanished.bin 실패: 파일이 없습니다")),
        qPrintable(m_agent->output()));
    // Only the good file and the refused one reached the server, the refused one once.
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 1);
    QCOMPARE(m_tus->events(QStringLiteral("refused")).size(), 1);
    QCOMPARE(posts(), 2);
}

// The same file of the same upload handed over twice, by stowline and by a
// hovlink resume, and again after the list was cleared: sent once.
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

    // The list cleared ("완료 항목 지우기"), the same resume again: the agent
    // still knows the file was sent.
    QString reason;
    QCOMPARE(AgentClient::request({ { "cmd", "clear_finished" } }, 5000, reason)
                 .value(QLatin1String("removed"))
                 .toInt(),
        2);
    hovlink.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/hovlink"),
        { QStringLiteral("paxendoupload://resume?user=demo&userpw=%1&item=%2").arg(key, idx) });
    QVERIFY(hovlink.waitForFinished(20000));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("one.bin")), QStringLiteral("done"), uploadTimeoutMs);
    QCOMPARE(m_agent->file(QStringLiteral("one.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("이미 보낸 파일입니다"));
    QCOMPARE(posts(), 1);
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 1);
}

// Without the agent program the registered entry's files are kept, and the
// seller is told so for that entry; the next program start that creates the
// engine, with the agent there, has the job sent.
void tst_UploadAgent::missingAgentKeepsTheJobForTheNextStart()
{
    const QString kept = writeFile(QStringLiteral("kept/a.bin"), 3000);
    QVERIFY(!kept.isEmpty());
    // The engine runs inside stowline, whose spool folder the agent reads:
    // the test process takes stowline's names and real folders meanwhile.
    QStandardPaths::setTestModeEnabled(false);
    const QString application = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    initSettingsStore();
    const auto restore = qScopeGuard([&] {
        QCoreApplication::setApplicationName(application);
        QCoreApplication::setOrganizationName(organisation);
        QStandardPaths::setTestModeEnabled(true);
    });
    const QByteArray agent = qgetenv("PAXENDO_UPLOAD_AGENT");
    qputenv("PAXENDO_UPLOAD_AGENT", m_files.filePath(QStringLiteral("no-agent")).toLocal8Bit());
    bool registered = false;
    QStringList alerts;
    {
        AlertCatcher catcher;
        registered = registerFolder(QStringLiteral("kept"), QStringLiteral("보관될 작업"));
        alerts = catcher.texts();
    }
    qputenv("PAXENDO_UPLOAD_AGENT", agent);
    QVERIFY(registered);
    QCOMPARE(alerts.size(), 1);
    QVERIFY2(
        alerts.first().startsWith(QStringLiteral("「보관될 작업」 컨텐츠는 등록되었습니다. "
                                                 "파일 1개를 지금 보내지 못해 보관해 두었습니다.")),
        qPrintable(alerts.first()));
    QVERIFY(alerts.first().contains(QStringLiteral("업로드 에이전트 프로그램이 없습니다")));
    QCOMPARE(AgentSpool::pending().size(), 1);
    QVERIFY(m_agent->files().isEmpty());

    {
        wwPaxendoControl nextStart;
        QVERIFY(nextStart.initUploadEngine());
    }

    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("a.bin")), QStringLiteral("done"), uploadTimeoutMs);
    QVERIFY(AgentSpool::pending().isEmpty());
    checkStored(QStringLiteral("a.bin"), kept);
}

// A file deleted between the scan and the registration, in a job of three:
// the window's summary leads with the failure, the whole reason is readable
// under the list, the row has the file's name and its size as scanned, the
// end of the job is announced with its failure, and clearing the finished
// rows leaves the failed one alone.
// The disk fills while a creation is on its way: the address that comes back
// cannot be written down, so it is deleted on the server and never sent to;
// a job handed over meanwhile is refused with the reason (the engine keeps
// it). The seller is told that sending stopped, once however often the
// queue is tried meanwhile, and when it goes on. Once the disk takes writes
// again, each file is stored once.
void tst_UploadAgent::fullDiskLosesNoJobAndUsesNoUnwrittenAddress()
{
    const auto window
        = [this] { return m_agent->status().value(QLatin1String("window")).toObject(); };
    const auto told = [&window](const QString &title) {
        int count = 0;
        for (const QJsonValue &message : window().value(QLatin1String("messages")).toArray())
            count += message.toString().startsWith(title + QLatin1Char('\n'));
        return count;
    };
    const QString stopped = QStringLiteral("업로드 큐에 기록하지 못해 전송을 멈췄습니다 (");
    const QString first = writeFile(QStringLiteral("full/one.bin"), 2 * block + 5);
    const QString second = writeFile(QStringLiteral("later/two.bin"), block);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    {
        QFile hold(m_holdCreations);
        QVERIFY(hold.open(QIODevice::WriteOnly));
    }
    QVERIFY(m_agent->start(AgentFixture::Display::Inherited));
    QVERIFY(registerFolder(QStringLiteral("full"), QStringLiteral("가득 찬 디스크")));
    QTRY_COMPARE_WITH_TIMEOUT(posts(), 1, uploadTimeoutMs);
    QVERIFY(limitWrites(m_agent->processId(), QStringLiteral("4096:unlimited")));

    QStringList alerts;
    {
        AlertCatcher catcher;
        QVERIFY(registerFolder(QStringLiteral("later"), QStringLiteral("나중 작업")));
        alerts = catcher.texts();
    }
    QCOMPARE(alerts.size(), 1);
    QVERIFY2(alerts.first().contains(QStringLiteral("보관해 두었습니다"))
            && alerts.first().contains(QStringLiteral("작업을 큐에 저장하지 못했습니다: 디스크")),
        qPrintable(alerts.first()));
    const QStringList spooled = AgentSpool::pending();
    QCOMPARE(spooled.size(), 1);
    AgentJob kept;
    QString reason;
    QVERIFY2(AgentSpool::read(spooled.first(), kept, reason), qPrintable(reason));
    QVERIFY(QFile::remove(spooled.first()));

    QVERIFY(QFile::remove(m_holdCreations));
    QTRY_COMPARE_WITH_TIMEOUT(urlsOf(QStringLiteral("DELETE")).size(), 1, uploadTimeoutMs);
    const QString unwritten = urlsOf(QStringLiteral("DELETE")).first();
    QVERIFY(!urlsOf(QStringLiteral("PATCH")).contains(unwritten));
    QTRY_VERIFY(m_agent->output().contains(stopped));
    QCOMPARE(posts(), 1);
    QTRY_COMPARE(told(QStringLiteral("업로드를 멈췄습니다")), 1);
    QVERIFY2(window().value(QLatin1String("failure")).toString().startsWith(stopped),
        qPrintable(window().value(QLatin1String("failure")).toString()));

    QVERIFY(limitWrites(m_agent->processId(), QStringLiteral("unlimited:unlimited")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("one.bin")), QStringLiteral("done"), uploadTimeoutMs);
    QTRY_COMPARE(told(QStringLiteral("업로드를 이어 갑니다")), 1);
    QCOMPARE(told(QStringLiteral("업로드를 멈췄습니다")), 1);
    QVERIFY(!window().value(QLatin1String("failure")).toString().startsWith(stopped));
    // What the engine kept is handed over again, as its spool is at the next start.
    QVERIFY2(AgentClient::submit(kept, uploadTimeoutMs, reason), qPrintable(reason));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("two.bin")), QStringLiteral("done"), uploadTimeoutMs);
    checkStored(QStringLiteral("one.bin"), first);
    checkStored(QStringLiteral("two.bin"), second);
    QCOMPARE(posts(), 3);
    QVERIFY(!urlsOf(QStringLiteral("PATCH")).contains(unwritten));
}

void tst_UploadAgent::vanishedFileIsToldFirstInTheWindow()
{
    QVERIFY(!writeFile(QStringLiteral("three/one.bin"), 3000).isEmpty());
    QVERIFY(!writeFile(QStringLiteral("three/two.bin"), 5000).isEmpty());
    const QString gone = writeFile(QStringLiteral("three/gone.bin"), 7000);
    QVERIFY(m_agent->start(AgentFixture::Display::Inherited));
    auto content = newContentRecord();
    m_rows.appendRow(content->item);
    content->path = m_files.filePath(QStringLiteral("three"));
    content->title = QStringLiteral("지워진 파일");
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    content->scanContentFiles();
    QVERIFY(QFile::remove(gone));
    QVERIFY(m_control->registerContent(content));

    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("two.bin")), QStringLiteral("done"), uploadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("one.bin")), QStringLiteral("done"), uploadTimeoutMs);
    QCOMPARE(m_agent->state(QStringLiteral("gone.bin")), QStringLiteral("failed"));
    const auto window
        = [this] { return m_agent->status().value(QLatin1String("window")).toObject(); };
    QTRY_VERIFY(window()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QStringLiteral("파일 2개 완료, 1개 실패")));
    QTRY_VERIFY2(window()
                     .value(QLatin1String("total"))
                     .toString()
                     .startsWith(QStringLiteral("1개 실패 · 파일 3개 중 2개 완료")),
        qPrintable(window().value(QLatin1String("total")).toString()));
    QTRY_COMPARE(window().value(QLatin1String("failure")).toString(),
        QStringLiteral("gone.bin: 파일이 없습니다 (삭제되었거나 옮겨졌습니다)"));
    QStringList rows;
    for (const QJsonValue &row : window().value(QLatin1String("rows")).toArray())
        rows << row.toString();
    QCOMPARE(rows.filter(QStringLiteral("gone.bin | %1 | ").arg(formatByteSize(7000))).size(), 1);
    QVERIFY2(rows.filter(QStringLiteral("0Bytes")).isEmpty(), qPrintable(rows.join('\n')));

    QString reason;
    QCOMPARE(AgentClient::request({ { "cmd", "clear_finished" } }, 5000, reason)
                 .value(QLatin1String("removed"))
                 .toInt(),
        2);
    QTRY_COMPARE(window().value(QLatin1String("rows")).toArray().size(), 1);
    QCOMPARE(m_agent->files().size(), 1);
    QCOMPARE(m_agent->state(QStringLiteral("gone.bin")), QStringLiteral("failed"));
}

void tst_UploadAgent::fileChangedWhileSentNeverEndsDone_data()
{
    QTest::addColumn<qint64>("at"); // where new bytes are written, -1: cut to 0 and written again
    QTest::newRow("overwrite ahead") << qint64(24 * block);
    QTest::newRow("truncate and refill") << qint64(-1);
    QTest::newRow("overwrite of the head") << qint64(0);
}

// Bytes that change while the file is sent, wherever they are, fail the file:
// the last block is held back, so the server never completes the upload, and
// its part is deleted.
void tst_UploadAgent::fileChangedWhileSentNeverEndsDone()
{
    QFETCH(qint64, at);
    constexpr qint64 size = 32 * block;
    const QString big = sendingBigFile(QStringLiteral("inflight"), size, 4 * 1024);
    QVERIFY(!big.isEmpty());
    QFile file(big);
    if (at < 0) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), size);
    } else {
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(at));
        QCOMPARE(file.write(QByteArray(4096, 'z')), qint64(4096));
    }
    file.close();

    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("failed"), uploadTimeoutMs);
    QCOMPARE(m_agent->file(QStringLiteral("big.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("전송 중에 파일이 바뀌었습니다"));
    QCOMPARE(completions(QStringLiteral("big.bin")).size(), 0);
    QTRY_VERIFY(m_agent->output().contains(QStringLiteral("전송 중에 파일이 바뀌었습니다")));
    const auto deleted = [this] {
        for (const QJsonObject &request : m_tus->events(QStringLiteral("request"))) {
            if (request.value(QLatin1String("method")).toString() == QLatin1String("DELETE"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY(deleted());
}

void tst_UploadAgent::linkSwappedInSendsNoOtherBytes_data()
{
    QTest::addColumn<bool>("duringCreation");
    QTest::newRow("before the file is sent") << false;
    QTest::newRow("while its upload is created") << true;
}

// The registered file is replaced by a link to a private file of the same
// size. Swapped before sending, the file fails unsent; swapped after the
// agent opened it, the registered bytes are what arrives. The private bytes
// never reach the server.
void tst_UploadAgent::linkSwappedInSendsNoOtherBytes()
{
    QFETCH(bool, duringCreation);
    constexpr qint64 size = 2 * block;
    const QString registered = writeFile(QStringLiteral("swap/a.bin"), size);
    const QString secret = writeFile(QStringLiteral("private/key.bin"), size);
    QVERIFY(!registered.isEmpty() && !secret.isEmpty());
    const QByteArray registeredDigest = sha256Of(registered);
    const QString moved = m_files.filePath(QStringLiteral("a.moved"));
    const auto swap
        = [&] { return QFile::rename(registered, moved) && QFile::link(secret, registered); };
    QVERIFY(m_agent->start());
    QString reason;
    if (duringCreation) {
        QFile hold(m_holdCreations);
        QVERIFY(hold.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(AgentClient::request({ { "cmd", "pause" }, { "file", "all" } }, 5000, reason)
                    .value("ok")
                    .toBool());
    }
    QVERIFY(registerFolder(QStringLiteral("swap"), QStringLiteral("바꿔치기")));
    if (duringCreation) {
        QTRY_COMPARE_WITH_TIMEOUT(posts(), 1, uploadTimeoutMs);
        QVERIFY(swap());
        QVERIFY(QFile::remove(m_holdCreations));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_agent->state(QStringLiteral("a.bin")), QStringLiteral("done"), uploadTimeoutMs);
        checkStored(QStringLiteral("a.bin"), moved);
    } else {
        QTRY_COMPARE(m_agent->state(QStringLiteral("a.bin")), QStringLiteral("waiting"));
        QVERIFY(swap());
        QVERIFY(AgentClient::request({ { "cmd", "resume" }, { "file", "all" } }, 5000, reason)
                    .value("ok")
                    .toBool());
        QTRY_COMPARE_WITH_TIMEOUT(
            m_agent->state(QStringLiteral("a.bin")), QStringLiteral("failed"), uploadTimeoutMs);
        QCOMPARE(m_agent->file(QStringLiteral("a.bin")).value(QLatin1String("reason")).toString(),
            QStringLiteral("등록한 뒤 파일이 바뀌었습니다"));
        QCOMPARE(posts(), 0);
    }
    QCOMPARE(sha256Of(moved), registeredDigest);
    QDirIterator stored(QDir(m_tus->folder()).filePath(QStringLiteral("store")), QDir::Files);
    while (stored.hasNext())
        QVERIFY2(sha256Of(stored.next()) != sha256Of(secret), "the private file was uploaded");
}

// The agent is killed (SIGKILL) or ended as at a logout (SIGTERM) again and
// again at random points of a job of a 100 MiB file and 200 small ones, and
// started again each time. Every file is stored once, whole: an address is
// on disk before a byte goes to it, so a kill costs at most an empty upload
// for each creation in flight.
void tst_UploadAgent::endedAtRandomPointsStoresEachFileOnce()
{
    constexpr int smallFiles = 200;
    constexpr int kills = 20;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    QStringList names { QStringLiteral("big.bin") };
    qint64 total = 100 * block;
    QVERIFY(!writeFile(QStringLiteral("kills/big.bin"), total).isEmpty());
    for (int i = 0; i < smallFiles; ++i) {
        names.append(QStringLiteral("s%1.bin").arg(i, 3, 10, QLatin1Char('0')));
        const qint64 size = i % 50 == 0 ? 0 : random.bounded(64 * 1024);
        QVERIFY(!writeFile(QStringLiteral("kills/") + names.last(), size).isEmpty());
        total += size;
    }
    limitBandwidth(16 * 1024);
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("kills"), QStringLiteral("강제 종료")));
    QTRY_COMPARE_WITH_TIMEOUT(m_agent->files().size(), names.size(), uploadTimeoutMs);
    for (int kill = 0; kill < kills; ++kill) {
        const int until = m_tus->events(QStringLiteral("request")).size() + 1 + random.bounded(30);
        QVERIFY(QTest::qWaitFor(
            [&] { return m_tus->events(QStringLiteral("request")).size() >= until; },
            uploadTimeoutMs));
        // A logout's SIGTERM or a crash, at random.
        if (random.bounded(2) == 0)
            m_agent->kill();
        else
            QCOMPARE(m_agent->terminate(), 0);
        QVERIFY(m_agent->start());
    }
    limitBandwidth(0);
    m_agent->kill();
    QVERIFY(m_agent->start());
    const auto allDone = [this] {
        const QJsonArray files = m_agent->files();
        return !files.isEmpty() && std::all_of(files.begin(), files.end(), [](const QJsonValue &f) {
            return f.toObject().value(QLatin1String("state")) == QLatin1String("done");
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), 4 * uploadTimeoutMs);
    for (const QString &name : qAsConst(names))
        checkStored(name, m_files.filePath(QStringLiteral("kills/") + name));
    // Each kill may cut the answers of the parallel creations in flight.
    QVERIFY2(posts() <= names.size() + 2 * (kills + 1), qPrintable(QString::number(posts())));
    // Nothing was sent again from its start.
    m_agent->kill();
    bool allClosed = false;
    QTRY_VERIFY_WITH_TIMEOUT(m_tus->bytesRead(allClosed) > 0 && allClosed, uploadTimeoutMs);
    qInfo("%d files of %lld bytes, %d kills: %d creations, %lld bytes read", int(names.size()),
        total, kills, posts(), m_tus->bytesRead(allClosed));
    QVERIFY2(m_tus->bytesRead(allClosed) <= total + (kills + 1) * slack,
        qPrintable(QStringLiteral("%1 read for %2").arg(m_tus->bytesRead(allClosed)).arg(total)));
}

// Against a tus server that is strict where @tus/server is lenient: every
// request carries Tus-Resumable (OPTIONS too), an empty file is done without
// a PATCH, a file above the server's largest fails unsent, and the answer to
// one creation is lost; that file is still stored once, since its creation
// carried no bytes.
// The empty file too: its length is deferred at the creation, so the upload
// whose answer was lost is not a stored file. A server that cannot defer the
// length stores the empty file at its creation; one whose answer was lost is
// not made again (tus has no way to find it), and the file fails saying so.
void tst_UploadAgent::strictServerStoresEachFileOnceThoughACreationAnswerIsLost_data()
{
    QTest::addColumn<QString>("lost");
    QTest::addColumn<bool>("deferrable"); // the server has creation-defer-length
    QTest::newRow("a small file's") << QStringLiteral("small.bin") << true;
    QTest::newRow("an empty file's") << QStringLiteral("empty.bin") << true;
    QTest::newRow("an empty file's, no deferred length") << QStringLiteral("empty.bin") << false;
}

void tst_UploadAgent::strictServerStoresEachFileOnceThoughACreationAnswerIsLost()
{
    QFETCH(QString, lost);
    QFETCH(bool, deferrable);
    QStringList options { QStringLiteral("--drop-creation-answer"), lost,
        QStringLiteral("--max-size"), QString::number(3 * block) };
    if (!deferrable)
        options.append(QStringLiteral("--no-defer-length"));
    TusServerFixture strict(TusServerFixture::Kind::Strict, options);
    QVERIFY(strict.isReady());
    QVERIFY(m_site->rewriteConf(strict.confLines() + engineConf));
    const QStringList names { QStringLiteral("empty.bin"), QStringLiteral("small.bin"),
        QStringLiteral("two.bin") };
    const QList<qint64> sizes { 0, 10 * 1024, 2 * block };
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(!writeFile(QStringLiteral("strict/") + names.at(i), sizes.at(i)).isEmpty());
    // Above the server's Tus-Max-Size (OPTIONS): refused before any creation.
    QVERIFY(!writeFile(QStringLiteral("strict/huge.bin"), 3 * block + 1).isEmpty());
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("strict"), QStringLiteral("엄격한 서버")));
    // Stored, though without its answer the agent cannot know it.
    const bool unknown = !deferrable && lost == QLatin1String("empty.bin");
    for (const QString &name : names) {
        QTRY_COMPARE_WITH_TIMEOUT(m_agent->state(name),
            unknown && name == lost ? QStringLiteral("failed") : QStringLiteral("done"),
            uploadTimeoutMs);
    }
    if (unknown)
        QCOMPARE(m_agent->file(lost).value(QLatin1String("reason")).toString(),
            QStringLiteral("빈 파일의 업로드를 만든 요청에 서버가 답하지 않았습니다. 이미 "
                           "저장되었을 수 있어 다시 보내지 않았습니다 (다시 시도하면 한 번 더 "
                           "저장될 수 있습니다)"));
    QTRY_COMPARE(m_agent->state(QStringLiteral("huge.bin")), QStringLiteral("failed"));
    QCOMPARE(m_agent->file(QStringLiteral("huge.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("업로드 서버가 받는 크기(3145728바이트)보다 큰 파일입니다"));

    QCOMPARE(strict.events(QStringLiteral("dropped")).size(), 1);
    for (int i = 0; i < names.size(); ++i) {
        QList<QJsonObject> stored;
        for (const QJsonObject &event : strict.events(QStringLiteral("complete"))) {
            if (event.value(QLatin1String("filename")).toString() == names.at(i))
                stored.append(event);
        }
        QCOMPARE(stored.size(), 1);
        QVERIFY2(stored.first().value(QLatin1String("ok")).toBool(),
            qPrintable(stored.first().value(QLatin1String("reason")).toString()));
        QCOMPARE(sha256Of(stored.first().value(QLatin1String("path")).toString()),
            sha256Of(m_files.filePath(QStringLiteral("strict/") + names.at(i))));
    }
    QStringList methods;
    for (const QJsonObject &request : strict.events(QStringLiteral("request"))) {
        methods.append(request.value(QLatin1String("method")).toString());
        QCOMPARE(request.value(QLatin1String("tusResumable")).toString(), QStringLiteral("1.0.0"));
    }
    QVERIFY(methods.contains(QStringLiteral("OPTIONS")));
    // The lost creation is made again, but not the one that stored a file.
    QCOMPARE(methods.count(QStringLiteral("POST")), unknown ? 3 : 4);
    // With a deferred length the empty file's PATCH declared it and completed it.
    QCOMPARE(methods.count(QStringLiteral("PATCH")), deferrable ? 3 : 2);
}

// The agent is killed while the creation of an empty file, which a server
// without deferred lengths completes at once, waits for its answer: the
// next run does not create it again (the server has it), and the file fails
// saying so; a retry by hand creates it again.
void tst_UploadAgent::emptyFileCreationCutByAKillIsNotMadeAgain()
{
    TusServerFixture strict(TusServerFixture::Kind::Strict,
        { QStringLiteral("--no-defer-length"), QStringLiteral("--hold-creations-while"),
            m_holdCreations });
    QVERIFY(strict.isReady());
    QVERIFY(m_site->rewriteConf(strict.confLines() + engineConf));
    QVERIFY(!writeFile(QStringLiteral("cut/empty.bin"), 0).isEmpty());
    {
        QFile hold(m_holdCreations);
        QVERIFY(hold.open(QIODevice::WriteOnly));
    }
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("cut"), QStringLiteral("끊긴 생성")));
    QTRY_COMPARE_WITH_TIMEOUT(strict.events(QStringLiteral("created")).size(), 1, uploadTimeoutMs);
    m_agent->kill();
    QVERIFY(QFile::remove(m_holdCreations));

    QVERIFY(m_agent->start());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("empty.bin")), QStringLiteral("failed"), uploadTimeoutMs);
    QVERIFY2(m_agent->file(QStringLiteral("empty.bin"))
                 .value(QLatin1String("reason"))
                 .toString()
                 .contains(QStringLiteral("이미 저장되었을 수 있어 다시 보내지 않았습니다")),
        qPrintable(
            m_agent->file(QStringLiteral("empty.bin")).value(QLatin1String("reason")).toString()));
    QCOMPARE(strict.events(QStringLiteral("created")).size(), 1);

    QString reason;
    const qint64 id = qint64(m_agent->file(QStringLiteral("empty.bin")).value("id").toDouble());
    QVERIFY(AgentClient::request({ { "cmd", "retry" }, { "file", id } }, 5000, reason)
                .value("ok")
                .toBool());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("empty.bin")), QStringLiteral("done"), uploadTimeoutMs);
    QCOMPARE(strict.events(QStringLiteral("created")).size(), 2);
}

// The strict server forgets its uploads when it restarts and answers a HEAD
// of one with 403: the agent creates the upload again, deletes the old
// address, and the file is stored once, whole.
void tst_UploadAgent::uploadGoneAfterServerRestartIsCreatedAgain()
{
    TusServerFixture strict(
        TusServerFixture::Kind::Strict, { QStringLiteral("--gone-status"), QStringLiteral("403") });
    QVERIFY(strict.isReady());
    QVERIFY(m_site->rewriteConf(strict.confLines() + engineConf));
    const QString big = sendingBigFile(QStringLiteral("gone"), 16 * block, 2 * 1024);
    QVERIFY(!big.isEmpty());
    const QString first
        = strict.events(QStringLiteral("created")).first().value(QLatin1String("id")).toString();
    QVERIFY(strict.restart());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("big.bin")), QStringLiteral("done"), uploadTimeoutMs);
    const QList<QJsonObject> complete = strict.events(QStringLiteral("complete"));
    QCOMPARE(complete.size(), 1);
    QVERIFY(complete.first().value(QLatin1String("ok")).toBool());
    QCOMPARE(sha256Of(complete.first().value(QLatin1String("path")).toString()), sha256Of(big));
    QStringList calls;
    for (const QJsonObject &request : strict.events(QStringLiteral("request"))) {
        const QString url = request.value(QLatin1String("url")).toString();
        calls.append(request.value(QLatin1String("method")).toString()
            + (url.endsWith(first) ? QStringLiteral(" old") : QString()));
    }
    QVERIFY2(calls.contains(QStringLiteral("HEAD old")), qPrintable(calls.join(QLatin1Char(','))));
    QVERIFY2(
        calls.contains(QStringLiteral("DELETE old")), qPrintable(calls.join(QLatin1Char(','))));
    QCOMPARE(calls.count(QStringLiteral("POST")), 2);
}

// A 503 with Retry-After: 3 holds the next attempt for 3 s at least, though
// the injected schedule would come back after 0 ms; the file then goes on.
void tst_UploadAgent::busyServerIsAskedAgainNoSoonerThanItSaid()
{
    TusServerFixture strict(TusServerFixture::Kind::Strict,
        { QStringLiteral("--busy-first-creation"), QStringLiteral("3") });
    QVERIFY(strict.isReady());
    QVERIFY(m_site->rewriteConf(strict.confLines() + engineConf));
    const QString path = writeFile(QStringLiteral("busy/later.bin"), 10 * 1024);
    QVERIFY(!path.isEmpty());
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("busy"), QStringLiteral("바쁜 서버")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("later.bin")), QStringLiteral("done"), uploadTimeoutMs);

    const auto timeOf = [](const QJsonObject &event) {
        return QDateTime::fromString(
            event.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    };
    const QList<QJsonObject> busy = strict.events(QStringLiteral("busy"));
    QCOMPARE(busy.size(), 1);
    QList<QDateTime> creations;
    for (const QJsonObject &request : strict.events(QStringLiteral("request"))) {
        if (request.value(QLatin1String("method")).toString() == QLatin1String("POST"))
            creations.append(timeOf(request));
    }
    QCOMPARE(creations.size(), 2);
    const qint64 waited = timeOf(busy.first()).msecsTo(creations.at(1));
    QVERIFY2(waited >= 3000, qPrintable(QStringLiteral("%1 ms").arg(waited)));
    QCOMPARE(strict.events(QStringLiteral("complete")).size(), 1);
}

// An HTTP proxy of the system's settings that refuses the upload host (its own
// 403, as Squid marks it) fails the file at once with the proxy's words; the
// creation is asked once, not for an hour. The site's own host is this machine's
// and goes direct.
void tst_UploadAgent::proxyRefusalFailsTheFileAtOnce()
{
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    QByteArrayList asked;
    connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
        while (QTcpSocket *socket = proxy.nextPendingConnection()) {
            connect(socket, &QIODevice::readyRead, socket, [&asked, socket] {
                const QByteArray head = socket->readAll();
                asked.append(head.left(head.indexOf("\r\n")));
                socket->write("HTTP/1.1 403 Forbidden\r\nX-Squid-Error: ERR_ACCESS_DENIED 0\r\n"
                              "Content-Length: 0\r\n\r\n");
            });
        }
    });
    QVERIFY(
        m_site->rewriteConf("[hosts]\nupload=http://tus.paxendo.test:8080/files\n" + engineConf));
    QVERIFY(!writeFile(QStringLiteral("proxied/refused.bin"), 10 * 1024).isEmpty());
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    const auto unset = qScopeGuard([] { qunsetenv("http_proxy"); });
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("proxied"), QStringLiteral("프록시")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("refused.bin")), QStringLiteral("failed"), uploadTimeoutMs);
    QCOMPARE(m_agent->file(QStringLiteral("refused.bin")).value(QLatin1String("reason")).toString(),
        QStringLiteral("프록시가 요청을 거부했습니다 (HTTP 403 Forbidden)"));
    // The one OPTIONS of the run and the creation, each in the proxied form.
    int creations = 0;
    for (const QByteArray &line : asked) {
        QVERIFY2(line.endsWith(" http://tus.paxendo.test:8080/files HTTP/1.1"), line.constData());
        creations += line.startsWith("POST ") ? 1 : 0;
    }
    QCOMPARE(creations, 1);
}

// Behind Debian's Squid with its default rules and proxy_auth, the agent's
// tus upload (OPTIONS, POST, PATCH as proxied requests) reaches the server
// whole, with the credentials of the system's proxy address.
void tst_UploadAgent::uploadGoesThroughTheSystemsSquid()
{
    if (!SquidFixture::isInstalled())
        QSKIP("Debian's squid is not installed (scripts/install-deps.sh installs it)");
    const SquidFixture::Login seller { QStringLiteral("seller"), QStringLiteral("secret") };
    SquidFixture squid({ QStringLiteral("tus.paxendo.test") }, seller);
    QVERIFY2(squid.isReady(), qPrintable(squid.problem()));
    QString endpoint = m_tus->endpoint();
    endpoint.replace(QLatin1String("127.0.0.1"), QLatin1String("tus.paxendo.test"));
    QVERIFY(m_site->rewriteConf("[hosts]\nupload=" + endpoint.toLatin1() + "\n" + engineConf));
    const QString path = writeFile(QStringLiteral("squid/through.bin"), 3 * block + 17);
    QVERIFY(!path.isEmpty());
    qputenv("http_proxy", squid.address(seller));
    const auto unset = qScopeGuard([] { qunsetenv("http_proxy"); });
    QVERIFY(m_agent->start());
    QVERIFY(registerFolder(QStringLiteral("squid"), QStringLiteral("프록시 뒤")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_agent->state(QStringLiteral("through.bin")), QStringLiteral("done"), uploadTimeoutMs);
    checkStored(QStringLiteral("through.bin"), path);
}

QTEST_MAIN(tst_UploadAgent)
#include "tst_uploadagent.moc"
