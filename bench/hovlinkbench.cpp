// hovlink's start-to-exit time and peak resident memory for a resume URL
// against sitesim, for two builds side by side in one run (their runs take
// turns), and for the second build again without any display. The display is
// the offscreen platform, or with --x11 the X server of the bench's own
// DISPLAY (run it under cmake/xvfb-exec.sh). Every run starts with no
// upload agent: the agent a run's hovlink starts is ended (SIGTERM) after the
// run, outside the time measured.
//
//   hovlinkbench --before OLD_HOVLINK [--after NEW_HOVLINK] [--runs N] [--x11]
#include "bench/adoptedprocesses.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Handed to each hovlink as its single argument, so the builds compared do the same work.
const char *const resumeUrl = "paxendoupload://resume?user=demo&userpw=KEY&item=9001";

struct Run {
    double ms = 0;
    long peakKiB = 0;
    int exitCode = -1;
};

// Starts the program with the environment and waits for it, reading its
// peak resident size from the kernel's account of the child.
Run runOnce(const QString &program, const QStringList &environment)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray url(resumeUrl);
    char *argv[]
        = { const_cast<char *>(path.constData()), const_cast<char *>(url.constData()), nullptr };
    // Owns the bytes that envp points into, so it must outlive the posix_spawn call and stay
    // unchanged once envp has been filled.
    std::vector<QByteArray> storage;
    for (const QString &entry : environment)
        storage.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : storage)
        envp.push_back(entry.data());
    // The null pointer marks the end of the array for posix_spawn, which gets no count.
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output is dropped on both streams, so it neither mixes with the report nor makes
    // the time depend on how fast a terminal scrolls. Standard input stays inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer clock;
    // Started only now, so that converting the path and environment is not measured; process
    // creation and the wait for the exit are.
    clock.start();
    pid_t child = 0;
    // Returns an error number rather than setting errno, with 0 for success. The path is used as
    // given, without a search through PATH.
    if (posix_spawn(&child, path.constData(), &actions, nullptr, argv, envp.data()) != 0)
        qFatal("cannot start %s", path.constData());
    int status = 0;
    // wait4 fills this for the one child it reaps. getrusage with RUSAGE_CHILDREN would instead
    // give the largest peak among all children waited for so far, mixing the builds.
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    run.ms = clock.nsecsElapsed() / 1e6;
    // Linux gives ru_maxrss in KiB already, so nothing is converted.
    run.peakKiB = usage.ru_maxrss;
    // A child ended by a signal has no exit status and is recorded as 128 plus the signal, as
    // shells do: SIGKILL (9) gives 137. main() counts each non-zero code as a failed run.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

enum class Display { None, Offscreen, X11 };

// Builds on the bench's own environment and overrides what decides the display and where files go.
// Display::None adds nothing back after the removals, so the child sees no display variable at
// all.
QStringList environmentFor(const QString &home, const QString &conf, Display display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Read before the loop below removes DISPLAY; the X11 case puts this value back.
    const QString x11Display = environment.value(QStringLiteral("DISPLAY"));
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    if (display == Display::Offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (display == Display::X11) {
        environment.insert(QStringLiteral("DISPLAY"), x11Display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    // These point into the bench's temporary folder, which keeps the user's own settings and data
    // out of the runs. main() passes the same folder each time, so files left by one run are there
    // for the next.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QLatin1String("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("PAXENDO_SITE_CONF"), conf);
    environment.insert(
        QStringLiteral("PAXENDO_ENGINE_JOURNAL"), home + QLatin1String("/journal.jsonl"));
    return environment.toStringList();
}

// Sorts its own copy, so the caller's order, which pairs the rounds, is kept. With an even count
// it takes the upper of the two middle values: of 4 values, index 2, the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Field picks one figure out of a Run; converting it to double lets the times and the whole KiB
// share one median.
template <typename Field> double median(const std::vector<Run> &runs, Field field)
{
    std::vector<double> values;
    for (const Run &run : runs)
        values.push_back(double(field(run)));
    return median(values);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption beforeOption(
        QStringLiteral("before"), QStringLiteral("the earlier hovlink"), QStringLiteral("path"));
    const QCommandLineOption afterOption(QStringLiteral("after"),
        QStringLiteral("the later hovlink"), QStringLiteral("path"),
        QCoreApplication::applicationDirPath() + QLatin1String("/hovlink"));
    const QCommandLineOption runsOption(
        QStringLiteral("runs"), QStringLiteral("runs of each"), QStringLiteral("N"), "15");
    const QCommandLineOption x11Option(
        QStringLiteral("x11"), QStringLiteral("the display is the X server of DISPLAY"));
    parser.addOptions({ beforeOption, afterOption, runsOption, x11Option });
    parser.process(app);
    // showHelp(1) ends the process, so past this point there is a program for the first side, and
    // a non-empty DISPLAY whenever --x11 is given.
    if (!parser.isSet(beforeOption)
        || (parser.isSet(x11Option) && qEnvironmentVariableIsEmpty("DISPLAY")))
        parser.showHelp(1);
    const Display display = parser.isSet(x11Option) ? Display::X11 : Display::Offscreen;
    // Text that is not a number reads as 0 and becomes one run, so that the medians and ratios
    // have at least one value.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    sitesim::Server server;
    sitesim::installEndpoints(server);
    QTemporaryDir home;
    if (!server.start() || !home.isValid())
        qFatal("sitesim did not start");
    const QString conf = QDir(home.path()).filePath(QStringLiteral("site.conf"));
    if (!sitesim::writeSiteConf(server, conf))
        qFatal("cannot write site.conf");

    struct Side {
        QString name;
        QString program;
        Display display;
        std::vector<Run> runs;
    };
    // The order matters: the ratios at the end take index 0 as the earlier build and index 1 as
    // the later one. The third side repeats the later program and stays out of those ratios.
    std::vector<Side> sides {
        { QStringLiteral("before"), parser.value(beforeOption), display, {} },
        { QStringLiteral("after"), parser.value(afterOption), display, {} },
        { QStringLiteral("after, no display"), parser.value(afterOption), Display::None, {} },
    };
    // Comes before the first run, because runAlone relies on endAll to end what each hovlink
    // leaves behind.
    if (!AdoptedProcesses::adopt())
        qFatal("cannot adopt the processes that hovlink leaves running");
    AdoptedProcesses::Ended agents;
    // The Run is complete before endAll is called, so ending the agent costs the measured time
    // nothing. The totals grow with each call, the warming runs included.
    const auto runAlone = [&](const Side &side) {
        const Run run = runOnce(side.program, environmentFor(home.path(), conf, side.display));
        const AdoptedProcesses::Ended ended = AdoptedProcesses::endAll({});
        agents.terminated += ended.terminated;
        agents.killed += ended.killed;
        return run;
    };
    for (Side &side : sides)
        runAlone(side); // warm the cache
    // Each round runs every side once, so index i in each side's runs belongs to the same round.
    // With the default of 15 there are 3 * (1 + 15) = 48 launches, counting the warming ones.
    for (int i = 0; i < runs; ++i) {
        for (Side &side : sides)
            side.runs.push_back(runAlone(side));
    }

    QTextStream out(stdout);
    out << "hovlink " << resumeUrl << " against sitesim, " << runs
        << " runs of each in turn (medians); the display is "
        << (display == Display::X11
                   ? QStringLiteral("the X server %1").arg(qEnvironmentVariable("DISPLAY"))
                   : QStringLiteral("QT_QPA_PLATFORM=offscreen"))
        << "\n";
    for (const Side &side : sides) {
        // Failed runs are only counted here; their times and peaks remain in the medians printed
        // beside the count.
        const auto failed = std::count_if(
            side.runs.begin(), side.runs.end(), [](const Run &r) { return r.exitCode != 0; });
        out << side.name.leftJustified(18)
            << QString::asprintf("%8.1f ms  %8.0f KiB peak RSS",
                   median(side.runs, [](const Run &r) { return r.ms; }),
                   median(side.runs, [](const Run &r) { return r.peakKiB; }))
            << (failed ? QStringLiteral("  (%1 runs failed)").arg(failed) : QString()) << "  "
            << side.program << "\n";
    }
    // The two builds' runs of one round, one right after the other, are compared.
    std::vector<double> timeRatios;
    std::vector<double> memoryRatios;
    for (int i = 0; i < runs; ++i) {
        // Below 1 means the later build did better: 150 ms after against 200 ms before gives 0.75.
        timeRatios.push_back(sides[1].runs[i].ms / sides[0].runs[i].ms);
        memoryRatios.push_back(double(sides[1].runs[i].peakKiB) / double(sides[0].runs[i].peakKiB));
    }
    // This is the median of the per-round ratios, so it can differ from the quotient of the two
    // medians printed above.
    out << QString::asprintf("after / before, median of %d paired runs: %.2f time, %.2f peak RSS\n",
        runs, median(timeRatios), median(memoryRatios));
    out << "upload agents the runs started, ended after each run: " << agents.terminated
        << " by SIGTERM, " << agents.killed << " by SIGKILL\n";
    // The exit status tells whether an agent had to be killed with SIGKILL; failed hovlink runs
    // show only in the report.
    return agents.killed == 0 ? 0 : 1;
}
