#include "agent/agentclient.h"
#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "agent/uploadscheduler.h"
#include "site/filefingerprint.h"
#include "site/paxendosite.h"
#include "site/uploadengineplugin.h"
#include "tests/agent/agentfixture.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPluginLoader>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

IsolatedHome home;

constexpr int timeoutMs = 20000;
// Storing the biggest job may take long on a slow disk.
constexpr int storeWaitMs = 600000;
const QByteArray lookupPath = "/module/upload_files.php";

QString socketPath()
{
    QString reason;
    return AgentEndpoint::socketPath(reason);
}

// One request line on a connection of its own, and its answer line.
QJsonObject ask(const QByteArray &line)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return QJsonObject();
    socket.write(line + '\n');
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return QJsonDocument::fromJson(answer).object();
}

// Every file of the queue as "id state", in order.
QStringList states(const AgentFixture &agent)
{
    QStringList all;
    for (const QJsonValue &file : agent.files()) {
        all.append(QStringLiteral("%1 %2")
                       .arg(file.toObject().value("id").toInt())
                       .arg(file.toObject().value("state").toString()));
    }
    return all;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The descriptors a process holds open whose target starts with the prefix.
int openDescriptors(qint64 pid, const QByteArray &prefix)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    int found = 0;
    for (const QString &name : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[256] = {};
        const QByteArray path = QFile::encodeName(descriptors.filePath(name));
        found += ::readlink(path.constData(), target, sizeof target - 1) > 0
            && QByteArray(target).startsWith(prefix);
    }
    return found;
}

// The lowest descriptor number the process has free: with its open-file
// limit set there, it can open nothing more.
int lowestFreeDescriptor(qint64 pid)
{
    QSet<int> used;
    for (const QString &name :
        QDir(QStringLiteral("/proc/%1/fd").arg(pid))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        used.insert(name.toInt());
    int free = 0;
    while (used.contains(free))
        ++free;
    return free;
}

bool setOpenFileLimit(qint64 pid, const QString &soft)
{
    return QProcess::execute(QStringLiteral("prlimit"),
               { QStringLiteral("--pid"), QString::number(pid),
                   QStringLiteral("--nofile=%1:").arg(soft) })
        == 0;
}

int fileCount(const QJsonObject &counts)
{
    int total = 0;
    for (const QJsonValue &count : counts)
        total += count.toInt();
    return total;
}

// The engine the programs load, called as hovlink and stowline call it; what
// it logged.
QStringList handOver(const QString &key, const QStringList &items)
{
    static QStringList *logged = nullptr;
    QStringList lines;
    logged = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged->append(text); });
    QPluginLoader loader(QStringLiteral(PAXENDO_PROGRAM_DIR "/engines/libuploadagentengine.so"));
    auto *plugin = qobject_cast<UploadEnginePlugin *>(loader.instance());
    if (plugin) {
        std::unique_ptr<QObject> engine(plugin->createEngine());
        QMetaObject::invokeMethod(engine.get(), "UpLoadInit");
        for (const QString &item : items)
            QMetaObject::invokeMethod(engine.get(), "UpLoadInfo", Q_ARG(QString, item));
        QMetaObject::invokeMethod(
            engine.get(), "UpLoadEnd", Q_ARG(QString, QStringLiteral("demo")), Q_ARG(QString, key));
    } else {
        lines.append(QStringLiteral("engine not loaded: ") + loader.errorString());
    }
    qInstallMessageHandler(previous);
    logged = nullptr;
    return lines;
}

// A second OS user for one test, made with useradd (only as root) and
// removed again; its programs run through setpriv.
class OtherUser {
public:
    OtherUser()
    {
        if (::geteuid() != 0)
            return;
        m_name = QStringLiteral("pxsock%1%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(10000));
        if (QProcess::execute(QStringLiteral("useradd"),
                { QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                    QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name })
            != 0)
            return;
        m_made = true;
        if (const passwd *entry = ::getpwnam(m_name.toLocal8Bit().constData())) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
        }
    }
    ~OtherUser()
    {
        for (QProcess *process : qAsConst(m_processes)) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
        if (m_made)
            QProcess::execute(QStringLiteral("userdel"), { m_name });
    }
    bool isReady() const { return m_uid != 0; }
    uid_t uid() const { return m_uid; }
    // A folder of this user's own, inside a folder everyone may pass through.
    bool giveFolder(const QString &path) const
    {
        return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), m_uid, 0) == 0
            && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
    }
    // Runs a Node script as this user (setpriv becomes the program, so
    // killing the process ends it); its standard output is read by the test.
    QProcess *node(const QString &script, const QStringList &arguments)
    {
        auto *process = new QProcess;
        process->start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=%1").arg(m_uid),
                QStringLiteral("--regid=%1").arg(m_gid), QStringLiteral("--clear-groups"),
                QStringLiteral(PAXENDO_NODE), QStringLiteral("-e"), script }
                + arguments);
        m_processes.append(process);
        return process;
    }

private:
    QString m_name;
    bool m_made = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QList<QProcess *> m_processes;
};

// Listens on a path and writes every connection and every byte it gets to a log.
const QString listenerScript
    = QStringLiteral("const net = require('net'), fs = require('fs');"
                     "const [path, log] = process.argv.slice(1);"
                     "fs.writeFileSync(log, '');"
                     "net.createServer(c => { fs.appendFileSync(log, 'connection\\n');"
                     "  c.on('data', d => fs.appendFileSync(log, d)); })"
                     ".listen(path, () => console.log('listening'));");
// Connects and prints what comes back before the connection ends; asks for
// the status only if the agent says nothing first.
const QString clientScript
    = QStringLiteral("const net = require('net'); let got = '';"
                     "const c = net.createConnection(process.argv[1], () =>"
                     "  setTimeout(() => { if (!got) c.write('{\"cmd\":\"status\"}\\n'); }, 1000));"
                     "c.on('data', d => got += d); c.on('error', e => got += ' error ' + e.code);"
                     "c.on('close', () => console.log('answer: ' + got));");

bool waitForLine(QProcess *process, const QByteArray &text, QByteArray &output)
{
    while (!output.contains(text) && process->waitForReadyRead(timeoutMs))
        output += process->readAllStandardOutput();
    return output.contains(text);
}

} // namespace

// The agent's socket as a real agent process serves it: only the user's own
// processes, strict about every request, bounded against every client and
// every spooled file, and carrying any job the scan can make.
class tst_AgentSocket : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void malformedCommandChangesNothing_data();
    void malformedCommandChangesNothing();
    void allIsSaidExplicitly();
    void idleClientsLeaveRoomForASubmit();
    void noDescriptorLeftIsAnsweredAndTheSocketStays();
    void clientThatNeverReadsIsDropped();
    void otherRuntimeFolderReachesTheOneAgent();
    void runtimeFolderIsTheUsersOwn_data();
    void runtimeFolderIsTheUsersOwn();
    void foreignListenerNeverGetsTheJob();
    void foreignClientIsRefused();
    void silentUploadServerHoldsNoLookup();
    void badSpoolEntriesDoNotBlockAValidJob();
    void lookupsShareConnections();
    void bigJobIsQueuedWhole();

private:
    // Starts the agent with at most this many open files (0: as the test has).
    bool startAgent(
        int maxOpenFiles = 0, AgentFixture::Display display = AgentFixture::Display::None);
    QString writeFile(const QString &name);
    // From now on the site never answers a lookup: jobs stay as they came.
    void holdLookups();

    QTemporaryDir m_files;
    SiteFixture *m_site = nullptr;
    AgentFixture *m_agent = nullptr;
    QStringList m_items; // file indexes the site knows
};

void tst_AgentSocket::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    qputenv("PAXENDO_UPLOAD_AGENT", PAXENDO_PROGRAM_DIR "/uploadagent");
    // The site knows four files of any key: three on the disk, one gone.
    QJsonArray files;
    for (const char *name : { "a.bin", "b.bin", "c.bin", "gone.bin" }) {
        const QString path = writeFile(QString::fromLatin1(name));
        m_items.append(QString::number(101 + m_items.size()));
        files.append(QJsonObject { { "idx", m_items.last() },
            { "entry",
                PaxendoSite::uploadEntry(
                    m_files.path(), QFileInfo(path), fileFingerprint(path)) } });
    }
    QVERIFY(QFile::remove(m_files.filePath(QStringLiteral("gone.bin"))));
    m_site->server().answer(lookupPath,
        sitesim::Answer::json(QJsonDocument(QJsonObject { { "files", files } }).toJson()));

    // Held, so nothing moves on by itself: two files waiting, one paused, one failed.
    m_agent = new AgentFixture;
    QVERIFY(m_agent->start());
    QCOMPARE(ask(R"({"cmd":"pause","file":"all"})").value("ok").toBool(), true);
    QString reason;
    QVERIFY2(
        AgentClient::submit({ "demo", "key-one", m_items }, timeoutMs, reason), qPrintable(reason));
    QTRY_COMPARE(
        states(*m_agent), QStringList({ "1 waiting", "2 waiting", "3 waiting", "4 failed" }));
    QCOMPARE(ask(R"({"cmd":"pause","file":3})").value("ok").toBool(), true);
    QCOMPARE(states(*m_agent), QStringList({ "1 waiting", "2 waiting", "3 paused", "4 failed" }));
}

void tst_AgentSocket::cleanupTestCase()
{
    delete m_agent;
    AgentFixture::clearData();
    delete m_site;
}

bool tst_AgentSocket::startAgent(int maxOpenFiles, AgentFixture::Display display)
{
    m_agent->kill();
    return m_agent->start(display, maxOpenFiles);
}

void tst_AgentSocket::holdLookups()
{
    sitesim::Answer never;
    never.never = true;
    m_site->server().answer(lookupPath, never);
}

QString tst_AgentSocket::writeFile(const QString &name)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(name.toUtf8().repeated(1000)) > 0
        ? path
        : QString();
}

void tst_AgentSocket::malformedCommandChangesNothing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("field"); // named by the answer; "" for the line itself

    QTest::newRow("not JSON") << QByteArray("cancel everything") << QString();
    QTest::newRow("an array") << QByteArray(R"([{"cmd":"cancel","file":1}])") << QString();
    QTest::newRow("no cmd") << QByteArray(R"({"file":1})") << "cmd";
    QTest::newRow("cmd a number") << QByteArray(R"({"cmd":5,"file":1})") << "cmd";
    QTest::newRow("unknown cmd") << QByteArray(R"({"cmd":"explode","file":1})") << "cmd";
    QTest::newRow("cancel without file") << QByteArray(R"({"cmd":"cancel"})") << "file";
    QTest::newRow("cancel file abc") << QByteArray(R"({"cmd":"cancel","file":"abc"})") << "file";
    QTest::newRow("pause file 7x") << QByteArray(R"({"cmd":"pause","file":"7x"})") << "file";
    QTest::newRow("pause file \"1\"") << QByteArray(R"({"cmd":"pause","file":"1"})") << "file";
    QTest::newRow("resume file 0") << QByteArray(R"({"cmd":"resume","file":0})") << "file";
    QTest::newRow("retry file 0") << QByteArray(R"({"cmd":"retry","file":0})") << "file";
    QTest::newRow("cancel file -4") << QByteArray(R"({"cmd":"cancel","file":-4})") << "file";
    QTest::newRow("cancel file 1.5") << QByteArray(R"({"cmd":"cancel","file":1.5})") << "file";
    QTest::newRow("cancel file 1e300") << QByteArray(R"({"cmd":"cancel","file":1e300})") << "file";
    QTest::newRow("cancel file true") << QByteArray(R"({"cmd":"cancel","file":true})") << "file";
    QTest::newRow("cancel file null") << QByteArray(R"({"cmd":"cancel","file":null})") << "file";
    QTest::newRow("cancel file [1]") << QByteArray(R"({"cmd":"cancel","file":[1]})") << "file";
    QTest::newRow("cancel file ALL") << QByteArray(R"({"cmd":"cancel","file":"ALL"})") << "file";
    QTest::newRow("cancel a file not queued")
        << QByteArray(R"({"cmd":"cancel","file":9999})") << "file";
    QTest::newRow("status with a file") << QByteArray(R"({"cmd":"status","file":1})") << "file";
    QTest::newRow("show with a file") << QByteArray(R"({"cmd":"show","file":1})") << "file";
    QTest::newRow("pause with a stray field")
        << QByteArray(R"({"cmd":"pause","file":"all","force":true})") << "force";
    QTest::newRow("items \"1\"") << QByteArray(
        R"({"cmd":"submit","user":"demo","key":"k","items":"1"})")
                                 << "items";
    QTest::newRow("items empty") << QByteArray(
        R"({"cmd":"submit","user":"demo","key":"k","items":[]})")
                                 << "items";
    QTest::newRow("items a number")
        << QByteArray(R"({"cmd":"submit","user":"demo","key":"k","items":[101]})") << "items";
    QTest::newRow("items an empty text")
        << QByteArray(R"({"cmd":"submit","user":"demo","key":"k","items":["101",""]})") << "items";
    QTest::newRow("items a control character")
        << QByteArray(R"({"cmd":"submit","user":"demo","key":"k","items":["10\u00011"]})")
        << "items";
    QTest::newRow("items beyond a part")
        << QByteArray(R"({"cmd":"submit","user":"demo","key":"k","items":[)"
               + QByteArray("\"101\",").repeated(AgentJob::maxPartItems) + R"("102"]})")
        << "items";
    QTest::newRow("no key") << QByteArray(R"({"cmd":"submit","user":"demo","items":["101"]})")
                            << "key";
    QTest::newRow("key a number") << QByteArray(
        R"({"cmd":"submit","user":"demo","key":5,"items":["101"]})")
                                  << "key";
    QTest::newRow("user empty") << QByteArray(
        R"({"cmd":"submit","user":"","key":"k","items":["101"]})")
                                << "user";
    QTest::newRow("more a text") << QByteArray(
        R"({"cmd":"submit","user":"demo","key":"k","items":["101"],"more":"no"})")
                                 << "more";
    QTest::newRow("progress a number")
        << QByteArray(R"({"cmd":"submit","user":"demo","key":"k","items":["101"],"progress":1})")
        << "progress";
    QTest::newRow("progress on counts")
        << QByteArray(R"({"cmd":"counts","progress":true})") << "progress";
}

void tst_AgentSocket::malformedCommandChangesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, field);
    const QStringList before = states(*m_agent);
    QCOMPARE(before.size(), 4);
    const QJsonObject answer = ask(line);
    QCOMPARE(answer.value("ok"), QJsonValue(false));
    QCOMPARE(answer.value("field").toString(), field);
    const QString error = answer.value("error").toString();
    QVERIFY2(
        field.isEmpty() ? !error.isEmpty() : error.contains('"' + field + '"'), qPrintable(error));
    // Whatever the agent did with it has been done by the time the next answer comes.
    QCOMPARE(states(*m_agent), before);
    QCOMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()), 4);
}

// "all" acts on every file it applies to; a number on that file alone.
void tst_AgentSocket::allIsSaidExplicitly()
{
    // A failed file is not cancelled with all the others, only by itself.
    QCOMPARE(ask(R"({"cmd":"cancel","file":"all"})").value("ok"), QJsonValue(true));
    QCOMPARE(
        states(*m_agent), QStringList({ "1 cancelled", "2 cancelled", "3 cancelled", "4 failed" }));
    QCOMPARE(ask(R"({"cmd":"cancel","file":4})").value("ok"), QJsonValue(true));
    // A file retried by itself is sent although all are held; it is no longer cancelled.
    QCOMPARE(ask(R"({"cmd":"retry","file":2})").value("ok"), QJsonValue(true));
    QTRY_COMPARE(states(*m_agent).filter(QStringLiteral(" cancelled")),
        QStringList({ "1 cancelled", "3 cancelled", "4 cancelled" }));
    QCOMPARE(ask(R"({"cmd":"retry","file":"all"})").value("ok"), QJsonValue(true));
    QTRY_COMPARE(states(*m_agent).filter(QStringLiteral(" cancelled")), QStringList());
}

// Idle clients far beyond what the agent may hold (a quarter of its 64
// files): it gives up the clients silent longest, keeps listening and
// answers a submit that comes last.
void tst_AgentSocket::idleClientsLeaveRoomForASubmit()
{
    QVERIFY(startAgent(64));
    const int before = fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 1100; ++i) {
        idle.emplace_back(new QLocalSocket);
        idle.back()->connectToServer(socketPath());
        QVERIFY(idle.back()->waitForConnected(timeoutMs));
    }
    QString reason;
    QVERIFY2(AgentClient::submit({ "demo", "key-idle", { m_items.first() } }, timeoutMs, reason),
        qPrintable(reason + m_agent->output().right(3000)));
    QVERIFY(QFileInfo(socketPath()).exists());
    QCOMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()), before + 1);
    // Most idle clients were let go; the newest are still served.
    QTRY_VERIFY(std::count_if(idle.cbegin(), idle.cend(), [](const auto &socket) {
        return socket->state() != QLocalSocket::ConnectedState;
    }) > 1000);
    idle.back()->write(R"({"cmd":"counts"})"
                       "\n");
    QVERIFY(idle.back()->waitForReadyRead(timeoutMs));
    QVERIFY(idle.back()->readLine().contains(R"("ok":true)"));
}

// The open-file limit reached with no client to give way (set under the
// running agent at the first descriptor it has free): each connection is
// taken with the descriptor kept in reserve, told why and closed, and the
// socket stays; a connection that takes the last free descriptor is served;
// once descriptors are free again a submit is served.
void tst_AgentSocket::noDescriptorLeftIsAnsweredAndTheSocketStays()
{
    QVERIFY(startAgent());
    // Held, so that no transfer opens or closes a descriptor meanwhile.
    QCOMPARE(ask(R"({"cmd":"pause","file":"all"})").value("ok"), QJsonValue(true));
    const qint64 pid = m_agent->processId();
    const int before = fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject());
    int limit = std::numeric_limits<int>::max();
    bool answered = true;
    int refused = 0;
    int servedOnTheLast = 0;
    for (int i = 0; i < 10; ++i) {
        // After an answered ask, once the agent has closed its side.
        if (answered)
            QTRY_VERIFY(lowestFreeDescriptor(pid) < limit);
        // Every other time one descriptor is left: the connection takes the
        // last one and must be served, not dropped for the next. (Now and
        // then the agent itself takes it a moment first: then the refusal.)
        limit = lowestFreeDescriptor(pid) + i % 2;
        QVERIFY(setOpenFileLimit(pid, QString::number(limit)));
        const QJsonObject answer = ask(R"({"cmd":"counts"})");
        QVERIFY2(!answer.isEmpty(), qPrintable(QStringLiteral("ask %1 got no answer").arg(i)));
        answered = !answer.value("error").toString().contains(QStringLiteral("한도"));
        refused += !answered;
        servedOnTheLast += i % 2 && answer.value("ok").toBool();
    }
    QVERIFY(refused > 0);
    QVERIFY(servedOnTheLast > 0);
    QVERIFY(QFileInfo(socketPath()).exists());
    QTRY_VERIFY(m_agent->output().contains(QStringLiteral("연결을 받을 디스크립터가 없습니다")));

    QVERIFY(setOpenFileLimit(pid, QStringLiteral("1024")));
    QString reason;
    QVERIFY2(AgentClient::submit({ "demo", "key-limit", { m_items.first() } }, timeoutMs, reason),
        qPrintable(reason));
    QCOMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()), before + 1);
    QCOMPARE(ask(R"({"cmd":"resume","file":"all"})").value("ok"), QJsonValue(true));
}

// A client that asks and asks without reading: the agent drops it once its
// unread answers pass the cap, instead of keeping them all.
void tst_AgentSocket::clientThatNeverReadsIsDropped()
{
    // Without the last test's limit, which its kept site connections may exhaust.
    QVERIFY(startAgent());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    QCOMPARE(::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const int requests = 200000;
    const QByteArray asks = QByteArray(R"({"cmd":"status"})"
                                       "\n")
                                .repeated(requests);
    // Written as the agent reads; it may read them all before it answers past the cap.
    qint64 written = 0;
    ssize_t now = 0;
    while (written < asks.size()
        && (now = ::send(descriptor, asks.constData() + written, size_t(asks.size() - written),
                MSG_NOSIGNAL))
            > 0)
        written += now;
    // What reaches the client is what the kernel held, far from every answer.
    QByteArray received;
    char buffer[65536];
    ssize_t got = 0;
    while (received.count('\n') < requests && (got = ::read(descriptor, buffer, sizeof buffer)) > 0)
        received.append(buffer, int(got));
    ::close(descriptor);
    QVERIFY2(
        received.count('\n') < requests / 2, qPrintable(QString::number(received.count('\n'))));
    QTRY_VERIFY(m_agent->output().contains(QStringLiteral("답을 읽지 않는 클라이언트")));
    QCOMPARE(ask(R"({"cmd":"counts"})").value("ok"), QJsonValue(true));
}

// A session with a runtime folder of its own, but the same home: a second
// agent started there does not work the queue (the lock lies beside it), and
// the session's clients reach the running agent on the home folder's socket.
void tst_AgentSocket::otherRuntimeFolderReachesTheOneAgent()
{
    const QString other = QDir::home().filePath(QStringLiteral("other-session"));
    QVERIFY(QDir().mkpath(other));
    QVERIFY(QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const int before = fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), other);
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent"), QStringList());
    QVERIFY(second.waitForFinished(timeoutMs));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.readAll().contains("이미 실행 중입니다"), "a second agent took the queue");

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other));
    QString reason;
    const bool handed = AgentClient::submit(
        { "demo", "key-other-session", { m_items.first() } }, timeoutMs, reason);
    qputenv("XDG_RUNTIME_DIR", saved);
    QVERIFY2(handed, qPrintable(reason));
    QCOMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()), before + 1);
}

void tst_AgentSocket::runtimeFolderIsTheUsersOwn_data()
{
    QTest::addColumn<QString>("runtime"); // the folder named by XDG_RUNTIME_DIR, below the home
    QTest::addColumn<int>("runtimeMode");
    QTest::addColumn<int>("fallbackMode"); // of ".paxendo-runtime", 0: not made beforehand
    QTest::addColumn<QString>("expected"); // "runtime", "fallback" or "" (refused)

    QTest::newRow("own runtime folder") << "rt-own" << 0700 << 0 << "runtime";
    QTest::newRow("runtime folder others can enter") << "rt-open" << 0755 << 0 << "fallback";
    QTest::newRow("runtime folder missing") << "rt-missing" << 0 << 0 << "fallback";
    QTest::newRow("no runtime folder named") << "" << 0 << 0 << "fallback";
    QTest::newRow("fallback others can enter") << "" << 0 << 0755 << "";
    QTest::newRow("fallback owner-only") << "" << 0 << 0700 << "fallback";
}

void tst_AgentSocket::runtimeFolderIsTheUsersOwn()
{
    QFETCH(QString, runtime);
    QFETCH(int, runtimeMode);
    QFETCH(int, fallbackMode);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString fallback = QDir::home().filePath(QStringLiteral(".paxendo-runtime"));
    QDir(fallback).removeRecursively();
    if (fallbackMode) {
        QVERIFY(QDir().mkpath(fallback));
        QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), mode_t(fallbackMode)), 0);
    }
    const QString runtimePath = runtime.isEmpty() ? QString() : QDir::home().filePath(runtime);
    if (runtimeMode) {
        QVERIFY(QDir().mkpath(runtimePath));
        QCOMPARE(::chmod(QFile::encodeName(runtimePath).constData(), mode_t(runtimeMode)), 0);
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimePath));
    QString reason;
    const QString found = AgentEndpoint::runtimeFolder(reason);
    qputenv("XDG_RUNTIME_DIR", saved);
    const QString wanted = expected == QLatin1String("runtime") ? runtimePath
        : expected == QLatin1String("fallback")                 ? fallback
                                                                : QString();
    QCOMPARE(found, wanted);
    QVERIFY(found.isEmpty() == !reason.isEmpty());
    if (found == fallback) {
        QFileInfo made(fallback);
        QCOMPARE(made.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QDir(fallback).removeRecursively();
}

// XDG_RUNTIME_DIR left pointing at another user's folder, in which that user
// listens, as after "su": the engine hands the job to the user's own agent
// in the home folder's socket and says so; the other listener gets nothing.
// Then that listener's socket put where the agent's would be: the engine
// sees a peer of another user, sends nothing and spools the job.
void tst_AgentSocket::foreignListenerNeverGetsTheJob()
{
    if (::geteuid() != 0)
        QSKIP("a second OS user is made with useradd, which needs root");
    OtherUser other;
    QVERIFY(other.isReady());
    const int before = fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject());
    m_agent->kill();
    QFile::remove(socketPath());
    // The home may be passed through by others; it stays writable by its owner alone.
    QCOMPARE(::chmod(QFile::encodeName(QDir::homePath()).constData(), 0711), 0);
    const QString foreign = QDir::home().filePath(QStringLiteral("foreign-runtime"));
    QVERIFY(other.giveFolder(foreign));
    const QString listenerLog = QDir(foreign).filePath(QStringLiteral("received"));
    QProcess *listener = other.node(listenerScript,
        { QDir(foreign).filePath(QStringLiteral("paxendo-uploadagent")), listenerLog });
    QByteArray output;
    QVERIFY2(
        waitForLine(listener, "listening", output), listener->readAllStandardError().constData());

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    const QStringList engineSaid = handOver(QStringLiteral("su-secret-key"), { m_items.first() });
    QVERIFY2(engineSaid.join('\n').contains(QStringLiteral("업로드 에이전트가 작업을 받았습니다")),
        qPrintable(engineSaid.join('\n')));
    QTRY_COMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()), before + 1);
    m_agent->kill();
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(contentOf(listenerLog), QByteArray());

    // The other user's socket, moved (by root) to where the agent's would be.
    QVERIFY(
        QFile::rename(QDir(foreign).filePath(QStringLiteral("paxendo-uploadagent")), socketPath()));
    const QStringList refused = handOver(QStringLiteral("peer-secret-key"), { m_items.first() });
    const QString said = refused.join('\n');
    QVERIFY2(!said.contains(QStringLiteral("작업을 받았습니다")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("다른 사용자가 열고 있어 작업을 보내지 않았습니다")),
        qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("uid %1").arg(other.uid())), qPrintable(said));
    QTRY_COMPARE(contentOf(listenerLog), QByteArray("connection\n"));
    QVERIFY(QFile::remove(socketPath()));
    QCOMPARE(::chmod(QFile::encodeName(QDir::homePath()).constData(), 0700), 0);
}

// Another user who reaches the agent's socket (here through a link root made)
// is refused before a request is read.
void tst_AgentSocket::foreignClientIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("a second OS user is made with useradd, which needs root");
    OtherUser other;
    QVERIFY(other.isReady());
    QVERIFY(startAgent());
    QCOMPARE(::chmod(QFile::encodeName(QDir::homePath()).constData(), 0711), 0);
    const QString foreign = QDir::home().filePath(QStringLiteral("foreign-door"));
    QVERIFY(other.giveFolder(foreign));
    const QByteArray door = QFile::encodeName(QDir(foreign).filePath(QStringLiteral("agent")));
    QCOMPARE(::link(QFile::encodeName(socketPath()).constData(), door.constData()), 0);
    QCOMPARE(::chmod(door.constData(), 0777), 0);
    QProcess *client = other.node(clientScript, { QString::fromLocal8Bit(door) });
    QByteArray output;
    QVERIFY(waitForLine(client, "answer:", output));
    QVERIFY2(output.contains("다른 사용자의 것입니다"), output.constData());
    QVERIFY2(!output.contains("\"files\""), output.constData());
    QTRY_VERIFY(m_agent->output().contains(QStringLiteral("연결을 거부했습니다")));
    QVERIFY(m_agent->output().contains(QStringLiteral("uid %1").arg(other.uid())));
    QCOMPARE(::unlink(door.constData()), 0);
    QCOMPARE(::chmod(QFile::encodeName(socketPath()).constData(), 0700), 0);
    QCOMPARE(::chmod(QFile::encodeName(QDir::homePath()).constData(), 0700), 0);
}

// An upload server that takes the connection and never answers holds the
// transfers, not the site's look-up: the files of a new job show their
// states at once (the gone one failed), not when the server's ask gives up.
void tst_AgentSocket::silentUploadServerHoldsNoLookup()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QVERIFY(m_site->rewriteConf("[hosts]\nupload=http://127.0.0.1:"
        + QByteArray::number(silent.serverPort()) + "/files\n"));
    QVERIFY(startAgent());
    QCOMPARE(ask(R"({"cmd":"pause","file":"all"})").value("ok"), QJsonValue(true));
    QString reason;
    QVERIFY2(AgentClient::submit(
                 { "demo", "key-silent", { m_items.first(), m_items.last() } }, timeoutMs, reason),
        qPrintable(reason));
    // The states of the newest job's files.
    const auto newest = [this] {
        QMap<int, QStringList> byJob;
        for (const QJsonValue &file : m_agent->files())
            byJob[file.toObject().value("job").toInt()].append(
                file.toObject().value("state").toString());
        return byJob.isEmpty() ? QStringList() : byJob.last();
    };
    QTRY_COMPARE(newest(), QStringList({ "waiting", "failed" }));
    QVERIFY(silent.hasPendingConnections() || silent.waitForNewConnection(timeoutMs));
    QCOMPARE(ask(R"({"cmd":"resume","file":"all"})").value("ok"), QJsonValue(true));
    QVERIFY(m_site->rewriteConf(QByteArray()));
}

// A link to a pipe, a link to /dev/zero and a thousand files that hold no
// job lie before a valid job in the spool: the agent starts, takes the job,
// and keeps each bad entry aside with its reason.
void tst_AgentSocket::badSpoolEntriesDoNotBlockAValidJob()
{
    holdLookups();
    m_agent->kill();
    AgentFixture::clearData();
    const QDir spool(QDir(AgentFixture::dataFolder()).filePath(QStringLiteral("upload-spool")));
    QVERIFY(QDir().mkpath(spool.path()));
    const QByteArray fifo = QFile::encodeName(m_files.filePath(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QVERIFY(QFile::link(QString::fromLocal8Bit(fifo), spool.filePath(QStringLiteral("0001.job"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), spool.filePath(QStringLiteral("0002.job"))));
    for (int i = 0; i < 1000; ++i) {
        QFile bad(spool.filePath(QStringLiteral("0003-%1.job").arg(i, 4, 10, QLatin1Char('0'))));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("{\"user\":");
        bad.close();
        // Unreadable for a user; root reads it and finds no job.
        QVERIFY(bad.setPermissions(QFile::Permissions()));
    }
    AgentJob valid { QStringLiteral("demo"), QStringLiteral("key-spooled"), { m_items.at(1) } };
    QFile job(spool.filePath(QStringLiteral("9999.job")));
    QVERIFY(job.open(QIODevice::WriteOnly));
    QVERIFY(job.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    job.write(valid.toJson());
    job.close();

    // With the test's offscreen display, so the tray can tell the seller.
    QVERIFY(startAgent(0, AgentFixture::Display::Inherited));
    QTRY_COMPARE(states(*m_agent), QStringList({ "1 resolving" }));
    QCOMPARE(spool.entryList({ QStringLiteral("*.job") }, QDir::AllEntries | QDir::System),
        QStringList());
    const QDir refused(spool.filePath(QStringLiteral("refused")));
    QCOMPARE(refused.entryList({ QStringLiteral("*.job") }, QDir::AllEntries | QDir::System).size(),
        1002);
    for (const QString name : { "0001.job", "0002.job" })
        QCOMPARE(contentOf(refused.filePath(name + QStringLiteral(".reason"))),
            QStringLiteral("링크입니다\n").toUtf8());
    QVERIFY(m_agent->output().contains(QStringLiteral("보관된 작업을 받지 않았습니다")));
    const QString told = m_agent->status().value("window").toObject().value("message").toString();
    QVERIFY2(
        told.startsWith(QStringLiteral("보관된 작업 1002개를 받지 못했습니다")), qPrintable(told));
}

// Many jobs at once whose lookups the site never answers: a few lookups go
// out and the others wait their turn, instead of a connection for each.
void tst_AgentSocket::lookupsShareConnections()
{
    holdLookups();
    m_site->server().clearRequests();
    QVERIFY(startAgent());
    const int jobs = 50;
    QByteArray submits;
    for (int i = 0; i < jobs; ++i)
        submits += AgentJob { QStringLiteral("demo"), QStringLiteral("key-flood-%1").arg(i),
            { m_items.first() } }
                       .toParts()
                       .first()
            + '\n';
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    QVERIFY(socket.waitForConnected(timeoutMs));
    socket.write(submits);
    int answered = 0;
    while (answered < jobs && socket.waitForReadyRead(timeoutMs)) {
        while (socket.canReadLine())
            answered += socket.readLine().contains(R"("ok":true)");
    }
    QCOMPARE(answered, jobs);
    // Answered after the lookups of every job were started or put in line.
    QCOMPARE(ask(R"({"cmd":"counts"})").value("ok"), QJsonValue(true));
    QTRY_COMPARE(m_site->server().requests(lookupPath).size(), int(UploadScheduler::maxLookups));
    const int sockets = openDescriptors(m_agent->processId(), "socket:");
    QVERIFY2(sockets > 0 && sockets < jobs / 2, qPrintable(QString::number(sockets)));
}

// As many files as the scan allows in one entry, with Korean names: handed
// over in parts and committed whole. While it stores them the agent tells
// its progress, a line each 10,000 items checked or stored, so the engine's
// client waits as long as the agent works instead of a fixed time.
void tst_AgentSocket::bigJobIsQueuedWhole()
{
    holdLookups();
    QVERIFY(startAgent());
    const int before = fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject());
    AgentJob big { QStringLiteral("demo"), QStringLiteral("key-big"), {} };
    for (int i = 0; i < AgentJob::maxItems; ++i)
        big.items.append(
            QStringLiteral("D:\\자료||%1||D:\\자료\\영화 모음\\한국어 이름의 파일 %1.mp4||"
                           "0123456789abcdef0123456789abcdef")
                .arg(i));
    const QList<QByteArray> parts = big.toParts();
    QVERIFY(parts.size() > 1);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    QVERIFY(socket.waitForConnected(timeoutMs));
    int progressLines = 0;
    QJsonObject answer;
    for (const QByteArray &part : parts) {
        socket.write(part + '\n');
        do {
            while (!socket.canReadLine())
                QVERIFY(socket.waitForReadyRead(storeWaitMs));
            answer = QJsonDocument::fromJson(socket.readLine()).object();
            progressLines += answer.contains(QLatin1String("progress"));
        } while (answer.contains(QLatin1String("progress")));
        QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    }
    QVERIFY(answer.value("job").toDouble() > 0);
    QCOMPARE(progressLines, 2 * AgentJob::maxItems / AgentJob::progressItems);
    QCOMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()),
        before + AgentJob::maxItems);
    // Handed again through the engine's client, which reads past the
    // progress lines: the agent knows every item already.
    QString reason;
    QVERIFY2(AgentClient::submit(big, timeoutMs, reason), qPrintable(reason));
    QCOMPARE(fileCount(ask(R"({"cmd":"counts"})").value("counts").toObject()),
        before + AgentJob::maxItems);
    m_agent->kill();
    AgentFixture::clearData();
}

QTEST_GUILESS_MAIN(tst_AgentSocket)
#include "tst_agentsocket.moc"
