// uploadbench: the upload agent against the reference tus client and curl, in
// one run against the same tus server. A big file (2 GiB of random bytes) goes through
// the agent, through tus-js-client and as one curl PATCH; many small files
// (1,000 of 100 KiB) through the agent (its parallel files) and tus-js-client
// (one after another, as the library uploads). Prints MB/s, the ratios of the
// agent's speed to each other client's and the agent's peak resident memory.
// A client's time runs from its start (the agent's: the registration's
// return) until the server holds every file.
//
// Each client runs several times, in turns: the machine's load changes the
// figures from one run to the next. The ratios are printed three ways: best
// against best, median against median, and the median of each round's own
// ratio (runs minutes apart are not compared), the last the figure to quote.
//
//   uploadbench [--big-mib N] [--small N] [--small-kib N] [--rounds N] [--window]
#include "agent/agentclient.h"
#include "bench/adoptedprocesses.h"
#include "data/contentdata.h"
#include "frame/entryrow.h"
#include "site/filefingerprint.h"
#include "site/wwpaxendocontrol.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

QTextStream out(stdout);

// The agent and its queue live in a home of the benchmark's own.
void isolate(const QString &home)
{
    const char *const folders[][2] = { { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" },
        { "XDG_CACHE_HOME", "cache" }, { "XDG_RUNTIME_DIR", "runtime" } };
    qputenv("HOME", QFile::encodeName(home));
    for (const auto &folder : folders) {
        const QString path = QDir(home).filePath(QLatin1String(folder[1]));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(folder[0], QFile::encodeName(path));
    }
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

// Random bytes, written block by block: no hole and nothing a disk or a
// transfer could squeeze.
bool writeRandom(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(int(std::min<qint64>(size, 1024 * 1024)), Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= block.size()) {
        const int length = int(std::min<qint64>(left, block.size()));
        QRandomGenerator::global()->fillRange(
            reinterpret_cast<quint32 *>(block.data()), (length + 3) / 4);
        if (file.write(block.constData(), length) != length)
            return false;
    }
    return true;
}

struct TusServer {
    QProcess process;
    QString endpoint;

    bool start(const QString &folder)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PAXENDO_NODE),
            { QStringLiteral(PAXENDO_SOURCE_DIR "/tools/tusserver/server.mjs"),
                QStringLiteral("--store"), QDir(folder).filePath(QStringLiteral("store")),
                QStringLiteral("--events"),
                QDir(folder).filePath(QStringLiteral("events.jsonl")) });
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(20000))
            line += process.readAllStandardOutput();
        const int at = line.indexOf("http://");
        endpoint = at < 0 ? QString() : QString::fromLatin1(line.mid(at).trimmed());
        while (endpoint.endsWith(QLatin1Char('/')))
            endpoint.chop(1);
        return !endpoint.isEmpty();
    }
    ~TusServer()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Seconds until every file of the agent's queue is done; -1 when one fails.
double waitForAgent(int files, const QElapsedTimer &clock)
{
    for (;;) {
        QString reason;
        const QJsonObject counts = AgentClient::request({ { "cmd", "counts" } }, 10000, reason)
                                       .value("counts")
                                       .toObject();
        if (counts.value("failed").toInt() > 0 || counts.value("cancelled").toInt() > 0)
            return -1;
        const int done = counts.value("done").toInt();
        if (done >= files)
            return clock.elapsed() / 1000.0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

qint64 peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double runNode(const QString &endpoint, const QStringList &files)
{
    QProcess node;
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    node.start(QStringLiteral(PAXENDO_NODE),
        QStringList {
            QStringLiteral(PAXENDO_SOURCE_DIR "/tools/tusserver/tusjsbench.mjs"), endpoint }
            + files);
    if (!node.waitForFinished(-1) || node.exitCode() != 0)
        return -1;
    return clock.elapsed() / 1000.0;
}

// What the server checks on completion, as the agent sends it.
QByteArray metadataOf(const QString &file, qint64 size)
{
    return "filename " + QFileInfo(file).fileName().toUtf8().toBase64() + ",filesize "
        + QByteArray::number(size).toBase64() + ",fingerprint "
        + fileFingerprint(file).toLatin1().toBase64() + ",upload_key "
        + QByteArray("bench").toBase64();
}

// One creation, then the whole file in one PATCH streamed from disk.
double runCurl(const QString &endpoint, const QString &file, qint64 size)
{
    QProcess create;
    create.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("-X"), QStringLiteral("POST"),
            QStringLiteral("-H"), QStringLiteral("Tus-Resumable: 1.0.0"), QStringLiteral("-H"),
            QStringLiteral("Upload-Length: %1").arg(size), QStringLiteral("-H"),
            QStringLiteral("Upload-Metadata: ") + QString::fromLatin1(metadataOf(file, size)),
            endpoint });
    if (!create.waitForFinished(30000))
        return -1;
    QString location;
    for (const QByteArray &line : create.readAll().split('\n')) {
        if (line.toLower().startsWith("location:"))
            location = QString::fromLatin1(line.mid(9).trimmed());
    }
    if (location.isEmpty())
        return -1;
    QProcess patch;
    QElapsedTimer clock;
    clock.start();
    patch.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            QStringLiteral("-X"), QStringLiteral("PATCH"), QStringLiteral("-H"),
            QStringLiteral("Tus-Resumable: 1.0.0"), QStringLiteral("-H"),
            QStringLiteral("Upload-Offset: 0"), QStringLiteral("-H"),
            QStringLiteral("Content-Type: application/offset+octet-stream"), QStringLiteral("-T"),
            file, location });
    if (!patch.waitForFinished(-1) || patch.exitCode() != 0)
        return -1;
    return clock.elapsed() / 1000.0;
}

// Each registration is a content of its own, so the agent sends the files again.
bool registerFolder(
    wwPaxendoControl &control, QStandardItemModel &rows, const QString &folder, int round)
{
    auto content = newContentRecord();
    rows.appendRow(content->item);
    content->path = folder;
    content->title = QStringLiteral("%1 %2").arg(QFileInfo(folder).fileName()).arg(round);
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    content->scanContentFiles();
    return control.registerContent(content);
}

void clearStore(const QString &folder)
{
    QDir(QDir(folder).filePath(QStringLiteral("store"))).removeRecursively();
}

// Reads the file once, so that it is in the page cache before the first
// client runs: otherwise the first one alone pays for bringing it in.
bool warm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = file.read(block.data(), block.size())) > 0) { }
    return got == 0;
}

double mbPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? bytes / seconds / 1e6 : 0;
}

// One client of a comparison: a run uploads once and gives its seconds (-1: failed).
struct Contender {
    QString name;
    std::function<double()> run;
    QList<double> seconds;

    bool failed() const { return seconds.isEmpty() || seconds.contains(-1); }
    double best() const
    {
        return failed() ? -1 : *std::min_element(seconds.cbegin(), seconds.cend());
    }
    double median() const
    {
        QList<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return failed() ? -1 : sorted.at(sorted.size() / 2);
    }
};

// Every contender runs once a round, each round starting with the next one:
// the machine's load drifts, and none should always have the first or the
// last turn. The store is emptied after every run.
void compete(QList<Contender> &contenders, int rounds, const QString &tusFolder)
{
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < contenders.size(); ++i) {
            Contender &contender = contenders[(round + i) % contenders.size()];
            contender.seconds.append(contender.run());
            clearStore(tusFolder);
        }
    }
}

// The median of the ratios of one round's runs: the runs of a round follow
// one another within a minute, so the machine's drift over the whole
// benchmark (its speed changed by half between rounds here) cancels out.
double pairedRatio(const Contender &agent, const Contender &other)
{
    if (agent.failed() || other.failed())
        return -1;
    QList<double> ratios;
    for (int round = 0; round < qMin(agent.seconds.size(), other.seconds.size()); ++round)
        ratios.append(other.seconds.at(round) / agent.seconds.at(round));
    std::sort(ratios.begin(), ratios.end());
    return ratios.at(ratios.size() / 2);
}

// The best run of each, its median, then every run in brackets (in the unit of rate()).
void report(const QList<Contender> &contenders, const QString &unit,
    const std::function<double(double)> &rate)
{
    for (const Contender &contender : contenders) {
        QStringList runs;
        for (const double seconds : contender.seconds)
            runs.append(QString::number(rate(seconds), 'f', 1));
        out << QStringLiteral("  %1 best %2 s  %3 %4, median %5 %4  [%6]\n")
                   .arg(contender.name, -14)
                   .arg(contender.best(), 6, 'f', 2)
                   .arg(rate(contender.best()), 6, 'f', 1)
                   .arg(unit)
                   .arg(rate(contender.median()), 6, 'f', 1)
                   .arg(runs.join(QLatin1Char(' ')));
    }
    const Contender &agent = contenders.first();
    for (int i = 1; i < contenders.size(); ++i) {
        out << QStringLiteral("  agent's speed / %1's: %2 best, %3 median, %4 paired (above 1: the "
                              "agent is faster)\n")
                   .arg(contenders.at(i).name)
                   .arg(contenders.at(i).best() / agent.best(), 0, 'f', 2)
                   .arg(contenders.at(i).median() / agent.median(), 0, 'f', 2)
                   .arg(pairedRatio(agent, contenders.at(i)), 0, 'f', 2);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/uploadbench-XXXXXX"));
    AdoptedProcesses::adopt();
    isolate(QDir(work.path()).filePath(QStringLiteral("home")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption bigOption(QStringLiteral("big-mib"), QStringLiteral("big file in MiB"),
        QStringLiteral("n"), QStringLiteral("2048"));
    const QCommandLineOption smallOption(QStringLiteral("small"), QStringLiteral("small files"),
        QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption smallSizeOption(QStringLiteral("small-kib"),
        QStringLiteral("size of a small file in KiB"), QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
        QStringLiteral("runs of each client, in turns"), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption windowOption(
        QStringLiteral("window"), QStringLiteral("the agent shows its window (offscreen)"));
    parser.addOptions({ bigOption, smallOption, smallSizeOption, roundsOption, windowOption });
    parser.process(app);
    const qint64 bigSize = parser.value(bigOption).toLongLong() * 1024 * 1024;
    const int smallCount = parser.value(smallOption).toInt();
    const qint64 smallSize = parser.value(smallSizeOption).toLongLong() * 1024;
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    const QDir dir(work.path());
    TusServer tus;
    if (!tus.start(dir.filePath(QStringLiteral("tus")))) {
        out << "uploadbench: the tus server does not start (run scripts/install-deps.sh)\n";
        return 1;
    }
    sitesim::Server site;
    sitesim::installEndpoints(site);
    const QString conf = dir.filePath(QStringLiteral("site.conf"));
    if (!site.start()
        || !sitesim::writeSiteConf(site, conf,
            "[hosts]\nupload=" + tus.endpoint.toLatin1()
                + "\n[engine]\nfolder=" PAXENDO_PROGRAM_DIR "/engines\n"))
        return 1;
    qputenv("PAXENDO_SITE_CONF", QFile::encodeName(conf));
    qputenv("PAXENDO_UPLOAD_AGENT", PAXENDO_PROGRAM_DIR "/uploadagent");

    out << "uploadbench: preparing a " << bigSize / (1024 * 1024) << " MiB file and " << smallCount
        << " files of " << smallSize / 1024 << " KiB in " << work.path() << Qt::endl;
    const QString bigFolder = dir.filePath(QStringLiteral("big"));
    const QString bigFile = QDir(bigFolder).filePath(QStringLiteral("big.bin"));
    QDir().mkpath(bigFolder);
    if (!writeRandom(bigFile, bigSize) || !warm(bigFile))
        return 1;
    const QString smallFolder = dir.filePath(QStringLiteral("small"));
    QDir().mkpath(smallFolder);
    QStringList smallFiles;
    for (int i = 0; i < smallCount; ++i) {
        smallFiles.append(
            QDir(smallFolder).filePath(QStringLiteral("f%1.bin").arg(i, 5, 10, QLatin1Char('0'))));
        if (!writeRandom(smallFiles.last(), smallSize))
            return 1;
    }
    // The files just written go to the disk now, not while the first client runs.
    ::sync();

    QProcess agent;
    // The agent without a display, unless asked: the figures are the transfer's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!parser.isSet(windowOption))
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    agent.setProcessEnvironment(environment);
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    agent.setStandardOutputFile(QProcess::nullDevice());
    agent.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent"), QStringList());
    if (!agent.waitForStarted())
        return 1;
    // The registrations go to this agent, whose memory is measured, not to
    // one the engine starts itself while this one still opens its queue.
    QString reason;
    while (AgentClient::request({ { "cmd", "counts" } }, 1000, reason).isEmpty()) {
        if (agent.state() != QProcess::Running) {
            out << "uploadbench: the agent ended at its start: " << reason << '\n';
            return 1;
        }
        QThread::msleep(20);
    }
    wwPaxendoControl control;
    QStandardItemModel rows;
    QString nickname;
    QString message;
    if (!control.initUploadEngine()
        || !control.login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message))
        return 1;

    // Done files count over the whole queue: each run of the agent waits for its own.
    int expectedDone = 0;
    int registrations = 0;
    const auto agentRun = [&](const QString &folder, int files) {
        if (!registerFolder(control, rows, folder, ++registrations))
            return -1.0;
        QElapsedTimer clock;
        clock.start();
        expectedDone += files;
        return waitForAgent(expectedDone, clock);
    };
    const QString tusFolder = dir.filePath(QStringLiteral("tus"));
    QList<Contender> bigRuns {
        { QStringLiteral("agent"), [&] { return agentRun(bigFolder, 1); }, {} },
        { QStringLiteral("tus-js-client"), [&] { return runNode(tus.endpoint, { bigFile }); }, {} },
        { QStringLiteral("curl PATCH"), [&] { return runCurl(tus.endpoint, bigFile, bigSize); },
            {} },
    };
    compete(bigRuns, rounds, tusFolder);
    QList<Contender> smallRuns {
        { QStringLiteral("agent"), [&] { return agentRun(smallFolder, smallCount); }, {} },
        { QStringLiteral("tus-js-client"), [&] { return runNode(tus.endpoint, smallFiles); }, {} },
    };
    compete(smallRuns, rounds, tusFolder);
    const qint64 peak = peakResidentKiB(agent.processId());
    // As a logout ends it; what it started (its engine) is ended with it.
    agent.terminate();
    if (!agent.waitForFinished(30000)) {
        out << "uploadbench: the agent did not end on SIGTERM\n";
        agent.kill();
        agent.waitForFinished();
    }
    AdoptedProcesses::endAll({ tus.process.processId() });

    out << QStringLiteral(
        "big file, %1 MiB of random bytes, %2 rounds (every round in brackets):\n")
               .arg(bigSize / (1024 * 1024))
               .arg(rounds);
    report(
        bigRuns, QStringLiteral("MB/s"), [bigSize](double s) { return mbPerSecond(bigSize, s); });
    out << QStringLiteral("%1 files of %2 KiB, agent with its parallel files, tus-js-client one "
                          "after another:\n")
               .arg(smallCount)
               .arg(smallSize / 1024);
    report(smallRuns, QStringLiteral("files/s"),
        [smallCount](double s) { return s > 0 ? smallCount / s : 0; });
    out << QStringLiteral("agent peak resident memory: %1 MiB\n").arg(peak / 1024.0, 0, 'f', 1);
    const auto failed = [](const Contender &contender) { return contender.failed(); };
    return std::any_of(bigRuns.cbegin(), bigRuns.cend(), failed)
            || std::any_of(smallRuns.cbegin(), smallRuns.cend(), failed)
        ? 1
        : 0;
}
