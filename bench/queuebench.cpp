// Times the upload queue accepting one job of 10,000 items into queues that
// already hold 0, 10,000 and 100,000 finished files, side by side: each round
// takes a fresh copy of each prepared queue. Printed for each history: the
// median time, the median of each round's ratio to the empty queue, and the
// time the queue took to open (its check of every page included); then the
// median over the rounds of the slowest over the fastest.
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

struct Round {
    double openMs = -1; // opening, with the check of every page
    double acceptMs = -1;
};

// The queue at a fresh copy of the template opened and taking the job.
Round timeAccept(const QString &templatePath, const QString &workPath, const QStringList &items)
{
    Round round;
    QFile::remove(workPath);
    if (!QFile::copy(templatePath, workPath))
        return round;
    UploadQueue queue;
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!queue.open(workPath, error))
        return round;
    round.openMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const qint64 job = queue.addJob(QStringLiteral("seller"), QStringLiteral("new-key"), items);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (job > 0 && queue.files(QueuedFile::Resolving).size() == items.size())
        round.acceptMs = ms;
    return round;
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
    QList<double> opens[std::size(histories)];
    for (int round = 0; round < options.rounds; ++round) {
        for (int i = 0; i < templates.size(); ++i) {
            const Round timed = timeAccept(templates.at(i), work, items);
            const double ms = timed.acceptMs;
            opens[i].append(timed.openMs);
            if (ms < 0) {
                std::fprintf(stderr, "the job was not accepted whole\n");
                return 1;
            }
            times[i].append(ms);
        }
    }
    std::printf(
        "accepting a job of %d items, median of %d rounds\n", options.items, options.rounds);
    std::printf("%18s %12s %18s %12s\n", "finished files", "ms", "ratio to 0 (paired)", "open ms");
    // Each round's own ratios: a load that changes between rounds cancels out.
    QList<double> spreads;
    for (int round = 0; round < options.rounds; ++round) {
        double slowest = 0;
        double fastest = times[0].at(round);
        for (const QList<double> &history : times) {
            slowest = std::max(slowest, history.at(round));
            fastest = std::min(fastest, history.at(round));
        }
        spreads.append(slowest / fastest);
    }
    for (int i = 0; i < templates.size(); ++i) {
        QList<double> ratios;
        for (int round = 0; round < options.rounds; ++round)
            ratios.append(times[i].at(round) / times[0].at(round));
        std::printf("%18d %12.1f %18.2f %12.1f\n", histories[i], median(times[i]), median(ratios),
            median(opens[i]));
    }
    std::printf("slowest / fastest, median of the rounds: %.2f\n", median(spreads));
    return 0;
}
