// Times the upload queue accepting one job of 10,000 items into queues that
// already hold 0, 10,000 and 100,000 finished files, side by side: each round
// takes a fresh copy of each prepared queue, and the median of the rounds is
// printed for each history with its ratio to the empty queue.
//
//   queuebench [--items N] [--rounds N]

#include "agent/uploadqueue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int histories[] = { 0, 10000, 100000 };

struct Options {
    int items = 10000;
    int rounds = 5;
};

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption items(QStringLiteral("items"),
        QStringLiteral("Items of the job accepted."), QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
        QStringLiteral("Timed rounds of each history."), QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({ items, rounds });
    parser.process(app);
    Options options;
    options.items = std::max(1, parser.value(items).toInt());
    options.rounds = std::max(1, parser.value(rounds).toInt());
    return options;
}

// Items as the site numbers its files; next counts on over all jobs.
QStringList itemsFrom(int &next, int count)
{
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(QString::number(50000000 + next++));
    return items;
}

// A queue holding `finished` done files, in jobs of 10,000 under their own keys.
bool prepare(const QString &path, int finished, int &next)
{
    UploadQueue queue;
    QString error;
    if (!queue.open(path, error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    for (int job = 0; job * 10000 < finished; ++job) {
        const int count = std::min(10000, finished - job * 10000);
        if (queue.addJob(QStringLiteral("seller"), QStringLiteral("old-key-%1").arg(job),
                itemsFrom(next, count))
            == 0)
            return false;
    }
    if (!queue.beginChanges())
        return false;
    for (const QueuedFile &file : queue.files())
        queue.setState(file.id, QueuedFile::Done);
    return queue.commitChanges();
}

// Milliseconds the queue at a fresh copy of the template takes to accept the job.
double timeAccept(const QString &templatePath, const QString &workPath, const QStringList &items)
{
    QFile::remove(workPath);
    if (!QFile::copy(templatePath, workPath))
        return -1;
    UploadQueue queue;
    QString error;
    if (!queue.open(workPath, error))
        return -1;
    QElapsedTimer timer;
    timer.start();
    const qint64 job = queue.addJob(QStringLiteral("seller"), QStringLiteral("new-key"), items);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return job > 0 && queue.files(QueuedFile::Resolving).size() == items.size() ? ms : -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    int next = 0;
    QStringList templates;
    for (int finished : histories) {
        const QString path = folder.filePath(QStringLiteral("history-%1.db").arg(finished));
        if (!prepare(path, finished, next))
            return 1;
        templates.append(path);
    }
    const QStringList items = itemsFrom(next, options.items);
    const QString work = folder.filePath(QStringLiteral("work.db"));

    QList<double> times[std::size(histories)];
    for (int round = 0; round < options.rounds; ++round) {
        for (int i = 0; i < templates.size(); ++i) {
            const double ms = timeAccept(templates.at(i), work, items);
            if (ms < 0) {
                std::fprintf(stderr, "the job was not accepted whole\n");
                return 1;
            }
            times[i].append(ms);
        }
    }
    std::printf(
        "accepting a job of %d items, median of %d rounds\n", options.items, options.rounds);
    std::printf("%18s %12s %14s\n", "finished files", "ms", "ratio to 0");
    const double base = median(times[0]);
    double slowest = 0;
    double fastest = base;
    for (int i = 0; i < templates.size(); ++i) {
        const double ms = median(times[i]);
        slowest = std::max(slowest, ms);
        fastest = std::min(fastest, ms);
        std::printf("%18d %12.1f %14.2f\n", histories[i], ms, ms / base);
    }
    std::printf("slowest / fastest: %.2f\n", slowest / fastest);
    return 0;
}
