// Fingerprint throughput: the site's file fingerprints over a generated folder
// (files of 2 MiB, 64 MiB and 2 GiB, the large ones sparse), one worker and
// all workers, against md5sum digesting the same byte ranges in the same run.
//
//   fingerprintbench [--dir FOLDER] [--rounds N]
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

double bestSeconds(int rounds, const std::function<void()> &run)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dirOption(
        QStringLiteral("dir"), QStringLiteral("folder to generate in"), QStringLiteral("folder"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
        QStringLiteral("runs per figure (best counts)"), QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({ dirOption, roundsOption });
    parser.process(app);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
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
        for (int i = 0; i < kind.count; ++i) {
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
    const double md5sumSeconds = bestSeconds(rounds, [&] { md5sumDigests(rangeFiles); });
    const double md5sumAllSeconds
        = bestSeconds(rounds, [&] { parallelMd5sum(rangeFiles, workers); });
    pool->setMaxThreadCount(1);
    const double singleSeconds = bestSeconds(rounds, [&] { fileFingerprints(files); });
    pool->setMaxThreadCount(workers);
    const double allSeconds = bestSeconds(rounds, [&] { fileFingerprints(files); });

    const double mb = digestedBytes / 1e6;
    const auto line = [&](const QString &what, double seconds) {
        out << what.leftJustified(22) << QString::number(mb / seconds, 'f', 1).rightJustified(9)
            << " MB/s " << QString::number(files.size() / seconds, 'f', 1).rightJustified(9)
            << " files/s  (" << QString::number(seconds * 1000, 'f', 1) << " ms)\n";
    };
    out << files.size() << " files (";
    for (const FileKind &kind : kinds)
        out << kind.count << " x " << kind.name << " ";
    out << "), " << QString::number(mb, 'f', 1) << " MB digested per pass, best of " << rounds
        << "\n";
    line(QStringLiteral("md5sum"), md5sumSeconds);
    line(QStringLiteral("md5sum, %1 processes").arg(workers), md5sumAllSeconds);
    line(QStringLiteral("fingerprint, 1 worker"), singleSeconds);
    line(QStringLiteral("fingerprint, %1 workers").arg(workers), allSeconds);
    out << "1 worker / md5sum:          " << QString::number(md5sumSeconds / singleSeconds, 'f', 2)
        << "\n";
    out << "all workers / 1 worker:     " << QString::number(singleSeconds / allSeconds, 'f', 2)
        << " (of " << workers << " workers)\n";
    out << "md5sum, all / one process:  "
        << QString::number(md5sumSeconds / md5sumAllSeconds, 'f', 2) << "\n";
    return 0;
}
