// Snapshot extraction time: Tordexa taking 5 stills of a 10-minute 1080p
// synthetic video, against the ffmpeg program run five times with
// "-ss T -i video -frames:v 1" for the same points, in the same run.
//
//   snapshotbench [--video FILE] [--rounds N]
//
// The video is made once (with the ffmpeg program) and kept in the user's
// cache folder, or at FILE.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int stills = 5;
constexpr double videoSeconds = 600;
constexpr int runLimit = 300000;

QTextStream out(stdout);

bool runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(runLimit) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool makeVideo(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    out << "making " << path << " (once)..." << Qt::endl;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString partial = path + QStringLiteral(".part.mp4");
    const bool made = runProgram(QStringLiteral("ffmpeg"),
        { QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=%1").arg(videoSeconds),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-g"), QStringLiteral("250"), partial });
    return made && QFile::rename(partial, path);
}

// The points the extractor takes: the middles of five equal spans of the
// length without its first and last 5 %.
std::vector<double> points()
{
    std::vector<double> times;
    for (int i = 0; i < stills; ++i)
        times.push_back(videoSeconds * (0.05 + 0.9 * (i + 0.5) / stills));
    return times;
}

QString withBackslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Milliseconds of one extractor run, or -1 when it failed.
qint64 timeTordexa(const QString &video, const QString &work)
{
    const QString pictures = work + QStringLiteral("/shot");
    const QString temp = work + QStringLiteral("/stemp");
    QDir().mkpath(pictures);
    QDir().mkpath(temp);
    QElapsedTimer timer;
    timer.start();
    const bool ok = runProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/Tordexa"),
        { QStringLiteral("1"), QString::number(stills), withBackslashes(pictures),
            withBackslashes(temp), withBackslashes(video) });
    const qint64 elapsed = timer.elapsed();
    const int written = QDir(temp).entryList({ QStringLiteral("*.jpg") }, QDir::Files).size();
    return ok && written == stills ? elapsed : -1;
}

qint64 timeFfmpeg(const QString &video, const QString &work)
{
    QElapsedTimer timer;
    timer.start();
    int i = 0;
    for (const double at : points()) {
        if (!runProgram(QStringLiteral("ffmpeg"),
                { QStringLiteral("-y"), QStringLiteral("-ss"), QString::number(at, 'f', 3),
                    QStringLiteral("-i"), video, QStringLiteral("-frames:v"), QStringLiteral("1"),
                    QStringLiteral("%1/still%2.jpg").arg(work).arg(++i) }))
            return -1;
    }
    return timer.elapsed();
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption videoOption(QStringLiteral("video"),
        QStringLiteral("the 10-minute test video, made when missing"), QStringLiteral("FILE"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/paxendo-bench/snapshot-1080p-600s.mp4"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
        QStringLiteral("rounds of each (median)"), QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({ videoOption, roundsOption });
    parser.process(application);
    const QString video = QFileInfo(parser.value(videoOption)).absoluteFilePath();
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    if (!makeVideo(video)) {
        out << "cannot make the test video with ffmpeg" << Qt::endl;
        return 1;
    }

    std::vector<qint64> tordexa;
    std::vector<qint64> ffmpeg;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir work;
        const qint64 extractor = timeTordexa(video, work.path());
        const qint64 fiveRuns = timeFfmpeg(video, work.path());
        if (extractor < 0 || fiveRuns < 0) {
            out << "a run failed" << Qt::endl;
            return 1;
        }
        out << QStringLiteral("round %1: Tordexa %2 ms, ffmpeg x%3 %4 ms")
                   .arg(round + 1)
                   .arg(extractor)
                   .arg(stills)
                   .arg(fiveRuns)
            << Qt::endl;
        tordexa.push_back(extractor);
        ffmpeg.push_back(fiveRuns);
    }
    const qint64 a = median(tordexa);
    const qint64 b = median(ffmpeg);
    out << QStringLiteral("%1 stills of 10 min 1080p: Tordexa %2 ms, ffmpeg -ss x%1 %3 ms, "
                          "ratio ffmpeg/Tordexa %4")
               .arg(stills)
               .arg(a)
               .arg(b)
               .arg(double(b) / double(std::max<qint64>(a, 1)), 0, 'f', 2)
        << Qt::endl;
    return 0;
}
