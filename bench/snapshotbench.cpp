// Snapshot extraction time: Tordexa taking 5 stills of a synthetic 1080p
// video (10 minutes, key frames 250 frames apart), against the ffmpeg program
// run five times with "-ss T -i video -frames:v 1" for the same points, in
// the same run; once as MP4 and once as MPEG-TS (the same stream copied),
// where a seek by time may land after the wanted point. For MPEG-TS each
// still is also compared with the frames decoded from the start without
// seeking: PSNR of its luma against the frame at its time and against that
// frame's neighbours.
//
//   snapshotbench [--video FILE] [--seconds N] [--rounds N]
//
// The video is made once (with the ffmpeg program) and kept in the user's
// cache folder, or at FILE; its MPEG-TS copy beside it.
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
#include <cmath>
#include <vector>

namespace {

constexpr int stills = 5;
constexpr int frameRate = 25;
constexpr int runLimit = 300000;
// Tordexa's stills of a 1080p video are scaled to this size.
constexpr int stillWidth = 1280;
constexpr int stillHeight = 720;
// A still that is its frame agrees with it at least this well.
constexpr double exactPsnr = 30;

QTextStream out(stdout);

bool runProgram(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    const bool ran = process.waitForFinished(runLimit)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    return ran;
}

bool runFfmpeg(QStringList arguments, QByteArray *output = nullptr)
{
    arguments.prepend(QStringLiteral("-y"));
    arguments.prepend(QStringLiteral("-hide_banner"));
    return runProgram(QStringLiteral("ffmpeg"), arguments, output);
}

bool makeVideo(const QString &path, double seconds)
{
    if (QFileInfo::exists(path))
        return true;
    out << "making " << path << " (once)..." << Qt::endl;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString partial = path + QStringLiteral(".part.mp4");
    const bool made = runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(frameRate).arg(seconds),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
        QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-g"), QStringLiteral("250"), partial });
    return made && QFile::rename(partial, path);
}

// The same stream in MPEG-TS, whose seeks by time guess positions.
bool makeTransportStream(const QString &video, const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    const QString partial = path + QStringLiteral(".part.ts");
    return runFfmpeg({ QStringLiteral("-i"), video, QStringLiteral("-c"), QStringLiteral("copy"),
               QStringLiteral("-f"), QStringLiteral("mpegts"), partial })
        && QFile::rename(partial, path);
}

// The points the extractor takes, in seconds after the first frame: the
// middles of five equal spans of the length without its first and last 5 %.
std::vector<double> points(double seconds)
{
    std::vector<double> times;
    for (int i = 0; i < stills; ++i)
        times.push_back(seconds * (0.05 + 0.9 * (i + 0.5) / stills));
    return times;
}

QString withBackslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Milliseconds of one extractor run, or -1 when it failed; its stills are
// left in temp.
qint64 timeTordexa(const QString &video, const QString &pictures, const QString &temp)
{
    QDir(pictures).removeRecursively();
    QDir(temp).removeRecursively();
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

qint64 timeFfmpeg(const QString &video, const QString &work, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    int i = 0;
    for (const double at : points(seconds)) {
        if (!runFfmpeg({ QStringLiteral("-ss"), QString::number(at, 'f', 3), QStringLiteral("-i"),
                video, QStringLiteral("-frames:v"), QStringLiteral("1"),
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

double medianRatio(const std::vector<qint64> &a, const std::vector<qint64> &b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i)
        ratios.push_back(double(a[i]) / double(std::max<qint64>(b[i], 1)));
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

constexpr int lumaBytes = stillWidth * stillHeight;

// The frames of the given numbers (ascending), decoded by the ffmpeg
// program from the start without any seek, scaled as the stills are, as
// full-range luma one after the other. Kept beside the video.
QByteArray framesFromStart(const QString &video, const std::vector<int> &numbers)
{
    QStringList picked;
    for (const int number : numbers)
        picked.append(QStringLiteral("eq(n\\,%1)").arg(number));
    // Tordexa turns a 1080p frame into RGB as BT.709 and its JPEG stores the
    // luma of that RGB as BT.601: the frames are turned the same way.
    const QString filter = QStringLiteral(
        "select='%1',scale=%2:%3:in_color_matrix=bt709:out_color_matrix=bt601,format=gray")
                               .arg(picked.join('+'))
                               .arg(stillWidth)
                               .arg(stillHeight);
    const QString cache
        = video + QStringLiteral(".frames-%1.gray").arg(QString::number(qHash(filter), 16));
    QFile cached(cache);
    if (cached.open(QIODevice::ReadOnly) && cached.size() == qint64(numbers.size()) * lumaBytes)
        return cached.readAll();
    out << "decoding " << video << " from the start (once)..." << Qt::endl;
    QByteArray frames;
    if (!runFfmpeg({ QStringLiteral("-i"), video, QStringLiteral("-vf"), filter,
                       QStringLiteral("-vsync"), QStringLiteral("0"), QStringLiteral("-f"),
                       QStringLiteral("rawvideo"), QStringLiteral("pipe:1") },
            &frames)
        || frames.size() != qsizetype(numbers.size()) * lumaBytes)
        return QByteArray();
    QFile store(cache);
    if (store.open(QIODevice::WriteOnly))
        store.write(frames);
    return frames;
}

QByteArray stillLuma(const QString &jpeg)
{
    QByteArray luma;
    runFfmpeg({ QStringLiteral("-i"), jpeg, QStringLiteral("-f"), QStringLiteral("rawvideo"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("pipe:1") },
        &luma);
    return luma;
}

double psnr(const char *a, const char *b)
{
    double squares = 0;
    for (int i = 0; i < lumaBytes; ++i) {
        const double difference = double(uchar(a[i])) - double(uchar(b[i]));
        squares += difference * difference;
    }
    return 10 * std::log10(255.0 * 255.0 / std::max(squares / lumaBytes, 1e-6));
}

// Each still against the frame at its time and that frame's neighbours;
// false when one is not its frame.
bool compareStills(const QString &video, const QString &temp, double seconds)
{
    std::vector<int> numbers;
    for (const double at : points(seconds)) {
        const int frame = int(std::lround(at * frameRate));
        numbers.insert(numbers.end(), { frame - 1, frame, frame + 1 });
    }
    const QByteArray frames = framesFromStart(video, numbers);
    const QStringList names
        = QDir(temp).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
    if (frames.isEmpty() || names.size() != stills) {
        out << "cannot compare the stills with the frames decoded from the start" << Qt::endl;
        return false;
    }
    bool exact = true;
    for (int i = 0; i < stills; ++i) {
        const QByteArray still = stillLuma(QDir(temp).filePath(names.at(i)));
        if (still.size() != lumaBytes) {
            out << names.at(i) << " is not " << stillWidth << "x" << stillHeight << Qt::endl;
            return false;
        }
        const char *before = frames.constData() + qsizetype(3 * i) * lumaBytes;
        const double own = psnr(still.constData(), before + lumaBytes);
        const double previous = psnr(still.constData(), before);
        const double next = psnr(still.constData(), before + 2 * lumaBytes);
        const bool isFrame = own >= exactPsnr && own > previous && own > next;
        exact = exact && isFrame;
        out << QStringLiteral("  still %1 at %2 s (frame %3): PSNR %4 dB, neighbours %5 / %6 dB%7")
                   .arg(i + 1)
                   .arg(points(seconds)[i], 0, 'f', 2)
                   .arg(numbers[3 * i + 1])
                   .arg(own, 0, 'f', 1)
                   .arg(previous, 0, 'f', 1)
                   .arg(next, 0, 'f', 1)
                   .arg(isFrame ? QString() : QStringLiteral("  NOT THE FRAME"))
            << Qt::endl;
    }
    return exact;
}

struct Case {
    QString name;
    QString video;
    std::vector<qint64> tordexa;
    std::vector<qint64> ffmpeg;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
        QStringLiteral("length of the test video"), QStringLiteral("N"), QStringLiteral("600"));
    const QCommandLineOption videoOption(QStringLiteral("video"),
        QStringLiteral("the test video (MP4), made when missing"), QStringLiteral("FILE"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
        QStringLiteral("paired rounds (median)"), QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({ secondsOption, videoOption, roundsOption });
    parser.process(application);
    const double seconds = std::max(10, parser.value(secondsOption).toInt());
    const QString video = QFileInfo(parser.isSet(videoOption)
            ? parser.value(videoOption)
            : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                + QStringLiteral("/paxendo-bench/snapshot-1080p-%1s.mp4").arg(seconds))
                              .absoluteFilePath();
    const QString transport = video + QStringLiteral(".ts");
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    if (!makeVideo(video, seconds) || !makeTransportStream(video, transport)) {
        out << "cannot make the test videos with ffmpeg" << Qt::endl;
        return 1;
    }

    std::vector<Case> cases { { QStringLiteral("MP4"), video, {}, {} },
        { QStringLiteral("MPEG-TS"), transport, {}, {} } };
    QTemporaryDir work;
    const QString pictures = work.filePath(QStringLiteral("shot"));
    const QString temp = work.filePath(QStringLiteral("stemp"));
    // Each round runs both sides of both cases in turn, so a change of the
    // machine's load touches the pairs alike.
    for (int round = 0; round < rounds; ++round) {
        for (Case &side : cases) {
            const qint64 extractor = timeTordexa(side.video, pictures, temp);
            const qint64 fiveRuns = timeFfmpeg(side.video, work.path(), seconds);
            if (extractor < 0 || fiveRuns < 0) {
                out << "a run failed on " << side.video << Qt::endl;
                return 1;
            }
            out << QStringLiteral("round %1, %2: Tordexa %3 ms, ffmpeg -ss x%4 %5 ms")
                       .arg(round + 1)
                       .arg(side.name)
                       .arg(extractor)
                       .arg(stills)
                       .arg(fiveRuns)
                << Qt::endl;
            side.tordexa.push_back(extractor);
            side.ffmpeg.push_back(fiveRuns);
        }
    }
    for (const Case &side : cases)
        out << QStringLiteral("%1 stills of %2 s 1080p %3 (key frames 250 frames apart): Tordexa "
                              "%4 ms, ffmpeg -ss x%1 %5 ms (medians); Tordexa / ffmpeg %6 "
                              "(median of %7 paired rounds)")
                   .arg(stills)
                   .arg(seconds)
                   .arg(side.name)
                   .arg(median(side.tordexa))
                   .arg(median(side.ffmpeg))
                   .arg(medianRatio(side.tordexa, side.ffmpeg), 0, 'f', 2)
                   .arg(rounds)
            << Qt::endl;

    // The stills of the last MPEG-TS run.
    out << "MPEG-TS stills against the frames decoded from the start (luma, " << stillWidth << "x"
        << stillHeight << "):" << Qt::endl;
    return compareStills(transport, temp, seconds) ? 0 : 1;
}
