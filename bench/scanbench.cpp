// Scans a generated tree of 100,000 files in 2,000 folders with the content
// scan and lists the same tree with find(1); prints both times, their ratio and
// the heap taken by the resulting records per file.
//
//   scanbench [--files N] [--folders N] [--rounds N] [--keep-tree | --tree FOLDER]

#include "data/contentdata.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

struct Options {
    int files = 100000;
    int folders = 2000;
    int rounds = 5;
    bool keepTree = false;
    QString tree; // an existing folder to measure instead of a generated one
};

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("Files in the tree."),
        QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption folders(QStringLiteral("folders"),
        QStringLiteral("Folders in the tree."), QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
        QStringLiteral("Timed rounds of each."), QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption keep(
        QStringLiteral("keep-tree"), QStringLiteral("Leave the generated tree on disk."));
    const QCommandLineOption tree(QStringLiteral("tree"),
        QStringLiteral("Measure this existing folder instead."), QStringLiteral("FOLDER"));
    parser.addOptions({ files, folders, rounds, keep, tree });
    parser.process(app);
    Options options;
    // Text that is not a number reads as 0 and is raised to 1. makeTree takes remainders by the
    // folder count and main() indexes into the timed rounds, so none of these may be 0.
    options.files = std::max(1, parser.value(files).toInt());
    options.folders = std::max(1, parser.value(folders).toInt());
    options.rounds = std::max(1, parser.value(rounds).toInt());
    options.keepTree = parser.isSet(keep);
    options.tree = parser.value(tree);
    return options;
}

// Folders two levels deep (as season/episode or artist/album trees are), files
// spread evenly with names of typical length and sizes from 0 to 4095 bytes.
// The top folder holds a side file, which the scan leaves out and find lists.
bool makeTree(const QString &root, const Options &options)
{
    // One folder in 40 is a top one, and at least one: 2,000 folders give 50 at the top and 1,950
    // below them, 39 in each.
    const int top = std::max(1, options.folders / 40);
    QStringList folders;
    // The first entries are the top folders themselves; later ones go under them in turn. With 50
    // at the top, index 50 lands in folder 000 and index 51 in folder 001.
    for (int i = 0; i < options.folders; ++i) {
        const QString parent
            = QStringLiteral("%1/시즌 %2").arg(root).arg(i % top, 3, 10, QLatin1Char('0'));
        folders << (i < top ? parent
                            : QStringLiteral("%1/Episode.%2.1080p.WEB-DL")
                                  .arg(parent)
                                  .arg(i, 4, 10, QLatin1Char('0')));
    }
    // One shared block, as long as the largest file needs; each file writes a prefix of it.
    const QByteArray filler(4096, 'x');
    for (int i = 0; i < options.files; ++i) {
        const QString &folder = folders.at(i % options.folders);
        // File i goes to folder i % folders, so the first pass over the folders meets each one
        // once and creates it there, parents included. With fewer files than folders, the
        // remaining folders are not created.
        if (i < options.folders && !QDir().mkpath(folder))
            return false;
        QFile file(QStringLiteral("%1/Paxendo.Sample.Clip.%2.mkv")
                       .arg(folder)
                       .arg(i, 6, 10, QLatin1Char('0')));
        // 7919 is odd, so the remainders go through all 4096 sizes before repeating: file 0 is
        // empty, file 1 has 3823 bytes and file 2 has 3550. Writing 0 bytes returns 0, hence the
        // test for a negative result.
        if (!file.open(QIODevice::WriteOnly)
            || file.write(filler.constData(), (i * 7919) % 4096) < 0)
            return false;
    }
    // The root exists by now, since creating the first folder made its parents too.
    QFile side(root + QLatin1String("/info.txt"));
    return side.open(QIODevice::WriteOnly) && side.write("<p>설명</p>\n") > 0;
}

// The folder to measure: the one given, or a fresh tree in dir.
QString prepareTree(const Options &options, const QTemporaryDir &dir)
{
    // A given folder is only measured: nothing is written into it, and the file and folder counts
    // from the options are not used.
    if (!options.tree.isEmpty()) {
        std::printf("tree: %s\n", qPrintable(options.tree));
        return QDir(options.tree).absolutePath();
    }
    const QString root = dir.filePath(QStringLiteral("tree"));
    if (!dir.isValid() || !makeTree(root, options)) {
        // The empty string returned here tells main() to stop.
        std::fprintf(stderr, "scanbench: cannot create the tree in %s\n", qPrintable(dir.path()));
        return QString();
    }
    std::printf(
        "tree: %d files in %d folders at %s\n", options.files, options.folders, qPrintable(root));
    return root;
}

// Bytes in use according to glibc's allocator, for the whole process. Only the difference between
// two readings says anything about the scan.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

struct ScanRun {
    qint64 nanoseconds = 0;
    int files = 0;
    size_t heapBytes = 0;
    size_t textBytes = 0; // the UTF-16 characters of the paths and names alone
};

// Runs one scan into a new record object and returns its time, file count and memory. The object
// is freed before returning, so only the figures outlive the call.
ScanRun timeScan(const QString &root)
{
    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    CONTENT_DATA *content = new CONTENT_DATA;
    content->path = root;
    content->scanContentFiles();
    ScanRun run;
    // Taken first, so that the heap reading and the loop over the texts below are not part of the
    // time.
    run.nanoseconds = timer.nsecsElapsed();
    run.files = content->files.size();
    // Read while content still holds its records; what is left allocated since the first reading
    // counts as theirs, the object itself included.
    run.heapBytes = heapInUse() - before;
    // Counts characters only, without string headers or spare capacity, at two bytes per QChar: a
    // name of 30 characters adds 60 bytes.
    for (int i = 0; i < content->files.size(); ++i)
        run.textBytes += size_t(content->files.path(i).size() + content->files.name(i).size())
            * sizeof(QChar);
    delete content;
    return run;
}

qint64 timeFind(const QString &root)
{
    QProcess find;
    // Sent straight to the null device, so the bench does not have to read a pipe while find is
    // being timed.
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    // No shell is involved, so find itself gets the backslash and n and turns them into a line
    // end. Printing %s makes it look up each file's size as well as its name. The time includes
    // starting the process.
    find.start(QStringLiteral("find"),
        { root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
            QStringLiteral("%s %p\\n") });
    // -1 waits without a limit; the default would give up after 30 seconds on a large tree.
    find.waitForFinished(-1);
    return find.exitCode() == 0 ? timer.nsecsElapsed() : -1;
}

double milliseconds(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app);
    QTemporaryDir dir;
    // Set before the tree is made, so --keep-tree also leaves a partly made tree on disk if
    // prepareTree fails.
    dir.setAutoRemove(!options.keepTree);
    const QString root = prepareTree(options, dir);
    if (root.isEmpty())
        return 1;

    // One untimed pass of each warms the inode and directory caches.
    timeScan(root);
    timeFind(root);
    QList<qint64> scanTimes;
    QList<qint64> findTimes;
    ScanRun last;
    // Scan and find alternate, so a change in the machine's load touches both. The memory figures
    // come from the last round alone.
    for (int round = 0; round < options.rounds; ++round) {
        last = timeScan(root);
        scanTimes << last.nanoseconds;
        findTimes << timeFind(root);
    }
    // Sorting puts the fastest round first, which is the best time printed below, and the median
    // in the middle: index 2 of 5 rounds.
    std::sort(scanTimes.begin(), scanTimes.end());
    std::sort(findTimes.begin(), findTimes.end());
    const qint64 scanMedian = scanTimes.at(scanTimes.size() / 2);
    const qint64 findMedian = findTimes.at(findTimes.size() / 2);
    // timeFind reports a failure as -1. Stopping here also keeps the median ratio from being
    // divided by 0.
    if (findMedian <= 0) {
        std::fprintf(stderr, "scanbench: find failed\n");
        return 1;
    }

    std::printf("scanContentFiles: %d files, median %.1f ms (best %.1f ms) over %d rounds\n",
        last.files, milliseconds(scanMedian), milliseconds(scanTimes.first()), options.rounds);
    // The doubled percent signs and backslash make the line show the command's format as it would
    // be typed.
    std::printf("find -type f -printf '%%s %%p\\n': median %.1f ms (best %.1f ms)\n",
        milliseconds(findMedian), milliseconds(findTimes.first()));
    // Above 1 the scan is slower than find: 300 ms against 200 ms prints 1.50. The two best times
    // may come from different rounds.
    std::printf("ratio scan/find: %.2f (median), %.2f (best)\n", double(scanMedian) / findMedian,
        double(scanTimes.first()) / findTimes.first());
    // The divisor is at least 1, so a folder in which the scan finds no files still prints a
    // number.
    std::printf("record memory: %.1f bytes per file (%zu bytes heap for %d records)\n",
        double(last.heapBytes) / std::max(1, last.files), last.heapBytes, last.files);
    std::printf("  of which path and name characters: %.1f bytes per file\n",
        double(last.textBytes) / std::max(1, last.files));
    return 0;
}
