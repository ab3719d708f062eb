// Fingerprint throughput: the site's file fingerprints over a generated folder
// (files of 2 MiB, 64 MiB and 2 GiB, the large ones sparse), one worker and
// all workers, against md5sum digesting the same byte ranges in the same run,
// each side with the page cache warm and cold, in interleaved rounds: the
// medians of the rounds, and each ratio as the median of the rounds' own.
//
//   fingerprintbench [--dir FOLDER] [--rounds N] [--fewer N]
#include "site/filefingerprint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

struct FileKind {
    const char *name;
    qint64 size;
    int count;
};

const FileKind kinds[] = {
    { "2mib", 2 * MiB, 300 },
    { "64mib", 64 * MiB, 150 },
    { "2gib", 2048 * MiB, 50 },
};

// The bytes the site digests: the first 1054720 (a small file whole) and,
// above 1058816 bytes, the last 10240 as well.
qint64 headBytes(qint64 size)
{
    return size <= 1048576 ? size : std::min<qint64>(size, 1054720);
}

qint64 tailBytes(qint64 size)
{
    return size >= 1058817 ? 10240 : 0;
}

QByteArray randomBytes(qint64 count, quint32 seed)
{
    QByteArray bytes(int(count), Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

// Data where it is digested, holes elsewhere.
bool writeSparse(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
        return false;
    const QByteArray head = randomBytes(std::min<qint64>(size, 1100000), seed);
    const QByteArray tail = randomBytes(10240, seed + 1);
    return file.write(head) == head.size() && file.seek(size - tail.size())
        && file.write(tail) == tail.size();
}

bool writeRanges(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = in.size();
    out.write(in.read(headBytes(size)));
    in.seek(size - tailBytes(size));
    out.write(in.read(tailBytes(size)));
    return true;
}

// The pool follows the CPU affinity: on one processor it has one worker.
void onOneCpu(const QStringList &files)
{
    cpu_set_t all;
    ::sched_getaffinity(0, sizeof(all), &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ::sched_setaffinity(0, sizeof(one), &one);
    fileFingerprints(files);
    ::sched_setaffinity(0, sizeof(all), &all);
}

double seconds(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

// Asks the kernel to drop the files' cached pages, so the next pass reads the disk.
void dropPages(const QStringList &paths)
{
    for (const QString &path : paths) {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (descriptor < 0)
            continue;
        ::fdatasync(descriptor);
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        ::close(descriptor);
    }
}

// The share of the digested bytes whose pages are in the page cache.
double residentFraction(const QStringList &paths)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    qint64 resident = 0;
    qint64 total = 0;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const qint64 length = std::min<qint64>(file.size(), headBytes(file.size()));
        if (length <= 0)
            continue;
        uchar *mapped = file.map(0, length);
        if (!mapped)
            continue;
        std::vector<unsigned char> pages(size_t((length + page - 1) / page));
        if (::mincore(mapped, size_t(length), pages.data()) == 0) {
            for (unsigned char p : pages)
                resident += p & 1;
            total += qint64(pages.size());
        }
        file.unmap(mapped);
    }
    return total ? double(resident) / double(total) : 0;
}

QStringList md5sumDigests(const QStringList &rangeFiles)
{
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), rangeFiles);
    md5sum.waitForFinished(-1);
    QStringList digests;
    for (const QByteArray &line : md5sum.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            digests.append(QString::fromLatin1(line.left(32)));
    }
    return digests;
}

// md5sum in as many processes as there are workers, each over its share:
// what the machine gives when every core digests.
void parallelMd5sum(const QStringList &rangeFiles, int processes)
{
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < processes; ++i) {
        QStringList share;
        for (int j = i; j < rangeFiles.size(); j += processes)
            share.append(rangeFiles.at(j));
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QStringLiteral("md5sum"), share);
    }
    for (auto &process : running)
        process->waitForFinished(-1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of a[i] / b[i] over the rounds.
double medianRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return median(ratios);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dirOption(
        QStringLiteral("dir"), QStringLiteral("folder to generate in"), QStringLiteral("folder"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
        QStringLiteral("paired rounds (medians)"), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption fewerOption(QStringLiteral("fewer"),
        QStringLiteral("a share of the files of each size: their counts divided by n"),
        QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({ dirOption, roundsOption, fewerOption });
    parser.process(app);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const int fewer = std::max(1, parser.value(fewerOption).toInt());
    QTextStream out(stdout);

    QTemporaryDir scratch(parser.isSet(dirOption)
            ? parser.value(dirOption) + QStringLiteral("/fpbench-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/fpbench-XXXXXX"));
    if (!scratch.isValid()) {
        out << "cannot create the bench folder\n";
        return 1;
    }
    QDir folder(scratch.path());
    folder.mkdir(QStringLiteral("ranges"));
    QStringList files;
    QStringList rangeFiles;
    qint64 digestedBytes = 0;
    quint32 seed = 1;
    for (const FileKind &kind : kinds) {
        for (int i = 0; i < std::max(1, kind.count / fewer); ++i) {
            const QString name = QStringLiteral("%1-%2.bin").arg(QLatin1String(kind.name)).arg(i);
            files.append(folder.filePath(name));
            rangeFiles.append(folder.filePath(QStringLiteral("ranges/") + name));
            if (!writeSparse(files.last(), kind.size, seed++)
                || !writeRanges(files.last(), rangeFiles.last())) {
                out << "cannot write " << files.last() << "\n";
                return 1;
            }
            digestedBytes += headBytes(kind.size) + tailBytes(kind.size);
        }
    }

    // Warm the page cache and check that both digest the same bytes.
    const QStringList ours = fileFingerprints(files);
    if (ours != md5sumDigests(rangeFiles)) {
        out << "fingerprints differ from md5sum of the same byte ranges\n";
        return 1;
    }

    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    struct Side {
        QString name;
        const QStringList *inputs; // the files the side reads
        std::function<void()> run;
        std::vector<double> warm; // seconds of each round
        std::vector<double> cold;
    };
    std::vector<Side> sides {
        { QStringLiteral("md5sum"), &rangeFiles, [&] { md5sumDigests(rangeFiles); }, {}, {} },
        { QStringLiteral("md5sum, %1 processes").arg(workers), &rangeFiles,
            [&] { parallelMd5sum(rangeFiles, workers); }, {}, {} },
        { QStringLiteral("fingerprint, 1 worker"), &files, [&] { onOneCpu(files); }, {}, {} },
        { QStringLiteral("fingerprint, %1 workers").arg(workers), &files,
            [&] { fileFingerprints(files); }, {}, {} },
    };
    double warmResident = 1;
    double coldResident = 0;
    // The sides take turns within each round, so a change of the machine's
    // load during the run touches all of them alike.
    for (int round = 0; round < rounds; ++round) {
        for (Side &side : sides) {
            side.run(); // the pages are cached now
            warmResident = std::min(warmResident, residentFraction(*side.inputs));
            side.warm.push_back(seconds(side.run));
            dropPages(*side.inputs);
            coldResident = std::max(coldResident, residentFraction(*side.inputs));
            side.cold.push_back(seconds(side.run));
        }
    }

    const double mb = digestedBytes / 1e6;
    out << files.size() << " files (";
    for (const FileKind &kind : kinds)
        out << std::max(1, kind.count / fewer) << " x " << kind.name << " ";
    out << "), " << QString::number(mb, 'f', 1) << " MB digested per pass, medians of " << rounds
        << " interleaved rounds\n";
    out << "warm: every digested page cached before the pass (at least "
        << QString::number(warmResident * 100, 'f', 0) << "% resident)\n";
    out << "cold: each file's pages dropped with posix_fadvise before the pass (at most "
        << QString::number(coldResident * 100, 'f', 0) << "% resident)\n";
    out << QStringLiteral("side").leftJustified(24) << "warm MB/s  files/s    cold MB/s  files/s\n";
    for (const Side &side : sides) {
        const double warm = median(side.warm);
        const double cold = median(side.cold);
        out << side.name.leftJustified(24) << QString::number(mb / warm, 'f', 1).rightJustified(9)
            << QString::number(files.size() / warm, 'f', 0).rightJustified(9)
            << QString::number(mb / cold, 'f', 1).rightJustified(13)
            << QString::number(files.size() / cold, 'f', 0).rightJustified(9) << "\n";
    }
    // How much faster the second side is than the first, round by round.
    const auto ratio = [&](const char *what, const Side &slow, const Side &fast) {
        out << QString::fromLatin1(what).leftJustified(28)
            << QString::number(medianRatio(slow.warm, fast.warm), 'f', 2) << " warm, "
            << QString::number(medianRatio(slow.cold, fast.cold), 'f', 2)
            << " cold (speed, median of the rounds)\n";
    };
    ratio("1 worker / md5sum:", sides[0], sides[2]);
    ratio("all workers / 1 worker:", sides[2], sides[3]);
    ratio("md5sum, all / one process:", sides[0], sides[1]);
    return 0;
}
