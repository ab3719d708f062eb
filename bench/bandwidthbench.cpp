// Measures the agent's bandwidth limit: the scheduler sends one file, then
// four at once, to the real tus server with the limit at 4096 and 10240
// KiB/s, and the total rate over 20 s is printed against the limit. Then
// the limit is changed in the window's settings row during an upload and
// the time until the rate follows is printed.
//
//   build/bin/bandwidthbench [--seconds N]
#include "agent/uploadprogresswindow.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"
#include "site/filefingerprint.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/tusserverfixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVector>

#include <cmath>

#include <cstdio>
#include <memory>

namespace {

IsolatedHome home;

constexpr qint64 kib = 1024;
// The first moments (connection, creation, a full bucket) are left out.
constexpr int warmUpMs = 2000;

void waitMs(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
}

// Bytes this process has handed to write() and its kin, sockets included:
// the bodies' bytes as they leave, not when progress is next reported
// (every 200 ms, too coarse for short spans). The queue's few writes and
// the printed lines are a rounding error.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar: "))
            return line.mid(7).toLongLong();
    }
    return 0;
}

QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A queue with files already resolved, as the site's lookup leaves them.
class Run {
public:
    Run(const QString &folder, int files, qint64 size, qint64 bytesPerSecond)
    {
        QString error;
        m_queue.open(QDir(folder).filePath(QStringLiteral("queue.db")), error);
        QStringList items;
        for (int i = 1; i <= files; ++i)
            items.append(QString::number(i));
        const qint64 job
            = m_queue.addJob(QStringLiteral("demo"), QStringLiteral("0123456789abcdef"), items);
        const QList<QueuedFile> queued = m_queue.files();
        for (QueuedFile file : queued) {
            file.path = QDir(folder).filePath(QStringLiteral("file%1.bin").arg(file.item));
            QFile data(file.path);
            data.open(QIODevice::WriteOnly);
            data.resize(size); // sparse: the disk is not what is measured
            data.close();
            file.fileIdx = file.item;
            file.name = QFileInfo(file.path).fileName();
            file.size = size;
            file.fingerprint = fileFingerprint(file.path);
            file.entry = QStringList { backslashed(folder), QString::number(size),
                backslashed(file.path), file.fingerprint }
                             .join(QStringLiteral("||"));
            file.state = QueuedFile::Waiting;
            m_queue.setResolved(file);
        }
        Q_UNUSED(job)
        UploadScheduler::Options options;
        options.parallelFiles = files;
        options.bytesPerSecond = bytesPerSecond;
        m_scheduler = std::make_unique<UploadScheduler>(&m_queue, options);
    }
    ~Run() { m_scheduler->pauseAll(); }

    UploadScheduler *scheduler() const { return m_scheduler.get(); }

private:
    UploadQueue m_queue;
    std::unique_ptr<UploadScheduler> m_scheduler;
};

double rateOver(int ms)
{
    const qint64 before = bytesWritten();
    QElapsedTimer clock;
    clock.start();
    waitMs(ms);
    return double(bytesWritten() - before) * 1000.0 / double(clock.elapsed());
}

void clearStore(const TusServerFixture &tus)
{
    for (const QString &name : QDir(tus.folder()).entryList(QDir::Files)) {
        if (!name.endsWith(QLatin1String(".jsonl")) && !name.endsWith(QLatin1String(".json")))
            QFile::remove(QDir(tus.folder()).filePath(name));
    }
}

void measureLimits(const TusServerFixture &tus, int seconds)
{
    std::printf("limit KiB/s  files  measured KiB/s  of the limit\n");
    for (const qint64 limit : { 4096 * kib, 10240 * kib }) {
        for (const int files : { 1, 4 }) {
            QTemporaryDir folder;
            // Each file lasts the whole run even if it alone got the whole rate.
            const qint64 size = limit * (seconds + 5);
            Run run(folder.path(), files, size, limit);
            run.scheduler()->start();
            waitMs(warmUpMs);
            const double rate = rateOver(seconds * 1000);
            std::printf("%11lld  %5d  %14.0f  %11.1f %%\n", limit / kib, files, rate / kib,
                100.0 * rate / double(limit));
            std::fflush(stdout);
            clearStore(tus);
        }
    }
}

// How long the rate takes to follow a change made in the settings row.
void measureChange(const TusServerFixture &tus)
{
    QTemporaryDir folder;
    Run run(folder.path(), 1, 400 * 1024 * kib, 4096 * kib);
    UploadProgressWindow window(run.scheduler());
    auto *box = window.findChild<QSpinBox *>(QStringLiteral("bandwidthBox"));
    run.scheduler()->start();
    waitMs(3000);
    for (const int target : { 10240, 4096 }) {
        // What was sent, every 50 ms for 4 s after the change.
        QVector<QPair<qint64, qint64>> samples;
        QElapsedTimer clock;
        clock.start();
        box->setValue(target);
        while (clock.elapsed() < 4000) {
            samples.append({ clock.elapsed(), bytesWritten() });
            waitMs(50);
        }
        // The first moment from which half a second runs within 10 % of the
        // new limit.
        const double wanted = double(target * kib);
        qint64 applied = -1;
        double rate = 0;
        for (int i = 0; i + 10 < samples.size() && applied < 0; ++i) {
            rate = double(samples[i + 10].second - samples[i].second) * 1000.0
                / double(samples[i + 10].first - samples[i].first);
            if (std::abs(rate - wanted) <= 0.1 * wanted)
                applied = samples[i].first;
        }
        std::printf(
            "settings row to %5d KiB/s: %6.0f KiB/s over the half second from %lld ms after the "
            "change\n",
            target, rate / kib, applied);
        std::fflush(stdout);
    }
    clearStore(tus);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"),
        QStringLiteral("length of each measurement"), QStringLiteral("N"), QStringLiteral("20"));
    parser.addOption(seconds);
    parser.process(app);
    TusServerFixture tus;
    SiteFixture site(tus.confLines());
    if (!tus.isReady() || !site.isReady()) {
        std::fprintf(stderr, "bandwidthbench: the tus server or sitesim did not start\n");
        return 1;
    }
    measureLimits(tus, qMax(1, parser.value(seconds).toInt()));
    measureChange(tus);
    return 0;
}
