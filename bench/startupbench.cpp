// startupbench: how long stowline takes from its start to the first painted
// main window against a local sitesim, beside a minimal program that shows
// one QWebEngineView, measured alternately in the same run (median of
// several runs each); and the resident memory of stowline at the login page
// and at the work page. "Painted" is the first pixel that is not black at
// the window's centre, read from the X server every 5 ms from the moment the
// process is started. Each program is ended with SIGTERM (a normal quit),
// and whatever it leaves running is ended before the next run; every run has
// its own home and runtime folder. With --reference, a stowline built from
// another commit takes its turn in every round too, and its figures are
// printed beside this one's. Runs on the display in DISPLAY; without one:
//   XVFB_SCREEN=1920x1080x24 XVFB_DPI=96 cmake/xvfb-exec.sh build/bin/startupbench
//       [--runs N] [--reference OTHER/bin/stowline]
#include "app/startup.h"
#include "bench/adoptedprocesses.h"
#include "bench/pairedrounds.h"
#include "tools/sitesim/endpoints.h"
#include "tools/sitesim/sitesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int pollMs = 5;
constexpr int startTimeoutMs = 60000;
// Time given to a page to settle before its memory is read.
constexpr int settleMs = 3000;

const QString mainWindowTitle = QStringLiteral("Paxendo Razev Uploader");

// The colour of one pixel of a window, from the X server.
class PixelProbe {
public:
    PixelProbe()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~PixelProbe() { xcb_disconnect(m_connection); }
    PixelProbe(const PixelProbe &) = delete;
    PixelProbe &operator=(const PixelProbe &) = delete;

    bool isValid() const { return xcb_connection_has_error(m_connection) == 0; }

    // 0x00RRGGBB, or -1 when the window cannot be read (not mapped yet).
    qint64 pixel(WId window, int x, int y) const
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window),
                int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        if (!reply)
            return -1;
        qint64 value = -1;
        if (xcb_get_image_data_length(reply) >= 4) {
            const uint8_t *data = xcb_get_image_data(reply);
            value = (data[2] << 16) | (data[1] << 8) | data[0];
        }
        std::free(reply);
        return value;
    }

    // True once a window manager has taken the display.
    bool hasWindowManager() const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, sizeof(name) - 1, name), nullptr);
        if (!atom)
            return false;
        // The check window names itself while its window manager runs; a
        // killed one leaves the root's property naming a window that is gone.
        const xcb_window_t check = windowProperty(root, atom->atom);
        const bool present = check != XCB_NONE && windowProperty(check, atom->atom) == check;
        std::free(atom);
        return present;
    }

    QSize size(WId window) const
    {
        xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(
            m_connection, xcb_get_geometry(m_connection, xcb_drawable_t(window)), nullptr);
        if (!reply)
            return QSize();
        const QSize size(reply->width, reply->height);
        std::free(reply);
        return size;
    }

private:
    // The window a property of type WINDOW names, or none.
    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t value = XCB_NONE;
        if (reply && xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
            value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
};

// How the runs ended, over the whole bench.
struct Endings {
    int quit = 0; // ended on SIGTERM
    int killed = 0; // still running 10 s after SIGTERM: SIGKILL
    AdoptedProcesses::Ended leftBehind; // processes left running by the programs
};
Endings endings;
QList<qint64> keptChildren; // the bench's own children that runs must not end

constexpr int quitGraceMs = 10000;

// A program started with a fresh home, so no run finds the caches or the
// remembered login of an earlier one.
class Run {
public:
    Run(const QString &program, const QStringList &arguments, const QString &siteConf)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QDir home(m_home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("TMPDIR"), home.path());
        // Owner-only, as a session's runtime folder is: the lock file and sockets go there.
        home.mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PAXENDO_SITE_CONF"), siteConf);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(QCoreApplication::applicationDirPath());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_timer.start();
        m_process.start(program, arguments);
        m_process.waitForStarted();
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (m_process.waitForFinished(quitGraceMs)) {
                ++endings.quit;
            } else {
                m_process.kill();
                m_process.waitForFinished();
                ++endings.killed;
            }
        }
        const AdoptedProcesses::Ended left = AdoptedProcesses::endAll(keptChildren);
        endings.leftBehind.terminated += left.terminated;
        endings.leftBehind.killed += left.killed;
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    qint64 elapsedMs() const { return m_timer.elapsed(); }
    qint64 pid() const { return m_process.processId(); }
    // Waits up to the time given; false once the program has ended. The
    // process's events run meanwhile, so an ended program is seen.
    bool stillRunningAfter(int ms)
    {
        return !m_process.waitForFinished(ms) && m_process.state() == QProcess::Running;
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QElapsedTimer m_timer;
};

// Waits until the window of the title shows a pixel that passes the test at
// a point given as fractions of its size; false after the time-out.
bool waitForPixel(const PixelProbe &probe, Run &run, const QString &title, qreal fx, qreal fy,
    const std::function<bool(qint64)> &test)
{
    const QDeadlineTimer deadline(startTimeoutMs);
    do {
        if (const WId window = Startup::findTopLevelWindow(title)) {
            const QSize size = probe.size(window);
            const qint64 value
                = probe.pixel(window, int(size.width() * fx), int(size.height() * fy));
            if (value >= 0 && test(value))
                return true;
        }
    } while (!deadline.hasExpired() && run.stillRunningAfter(pollMs));
    return false;
}

// An ended program's window leaves the window manager's list a moment later.
void waitUntilGone(const QString &title)
{
    const QDeadlineTimer deadline(startTimeoutMs);
    while (Startup::findTopLevelWindow(title) && !deadline.hasExpired())
        QThread::msleep(pollMs);
}

bool notBlack(qint64 pixel)
{
    return pixel != 0;
}

// The work page's header (#efefef); the login page is dark (#3f3f6c) there.
bool light(qint64 pixel)
{
    return ((pixel >> 16) & 0xff) > 0xe0 && ((pixel >> 8) & 0xff) > 0xe0 && (pixel & 0xff) > 0xe0;
}

// A number field ("VmRSS:", "PPid:") of a process's status file, or 0.
qint64 statusField(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 residentKiB(qint64 pid)
{
    return statusField(pid, "VmRSS:");
}

// With all its descendants: the web engine's processes.
qint64 residentKiBWithDescendants(qint64 root)
{
    qint64 total = residentKiB(root);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == root)
            continue;
        for (qint64 parent = statusField(pid, "PPid:"); parent > 1;
             parent = statusField(parent, "PPid:")) {
            if (parent == root) {
                total += residentKiB(pid);
                break;
            }
        }
    }
    return total;
}

QString mib(qint64 kib)
{
    return QString::number(kib / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

struct Memory {
    qint64 own = 0;
    qint64 all = 0;
    qint64 shownMs = 0; // from the start to the page painted
};

// openbox on the display when no window manager runs there, ended cleanly
// (SIGTERM: it takes its check window with it) however the bench ends.
class WindowManager {
public:
    explicit WindowManager(const PixelProbe &probe)
        : m_probe(probe)
    {
        if (probe.hasWindowManager())
            return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        if (!m_process.waitForStarted())
            return;
        keptChildren.append(m_process.processId());
        const QDeadlineTimer deadline(startTimeoutMs);
        while (!probe.hasWindowManager() && !deadline.hasExpired()
            && !m_process.waitForFinished(pollMs)) { }
    }
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(quitGraceMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool isRunning() const { return m_probe.hasWindowManager(); }

private:
    const PixelProbe &m_probe;
    QProcess m_process;
};

// Starts stowline, waits for the page and lets it settle; false on failure.
bool memoryAt(const QString &stowline, const QStringList &arguments, const QString &siteConf,
    const PixelProbe &probe, qreal fy, const std::function<bool(qint64)> &test, Memory &memory)
{
    {
        Run run(stowline, arguments, siteConf);
        if (!waitForPixel(probe, run, mainWindowTitle, 0.6, fy, test))
            return false;
        memory.shownMs = run.elapsedMs();
        if (!run.stillRunningAfter(settleMs))
            return false;
        memory.own = residentKiB(run.pid());
        memory.all = residentKiBWithDescendants(run.pid());
    }
    waitUntilGone(mainWindowTitle);
    return true;
}

} // namespace

// The start-up figures of one program over the rounds.
struct Side {
    QString label;
    QString program;
    QString title;
    std::vector<double> ms;
};

QString ratio(double value)
{
    return QString::number(value, 'f', 2);
}

// Both pages of one stowline; false when it reached neither.
bool pagesOf(const QString &stowline, const QString &siteConf, const PixelProbe &probe,
    Memory &login, Memory &work)
{
    // The login page as a user finds it, and the work page after a login
    // from the start-up URL, whose header is light where the login page is dark.
    return memoryAt(stowline, {}, siteConf, probe, 0.5, notBlack, login)
        && memoryAt(stowline,
            { QStringLiteral("paxendoupload://login?userid=demo&userpw=demo1234") }, siteConf,
            probe, 0.06, light, work);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Start-up time and memory of stowline"));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
        QStringLiteral("runs of each program"), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption referenceOption(QStringLiteral("reference"),
        QStringLiteral("a stowline built from another commit, run in turn with this one"),
        QStringLiteral("program"));
    parser.addOptions({ runsOption, referenceOption });
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    QTextStream out(stdout);

    const PixelProbe probe;
    if (!probe.isValid() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "startupbench: needs a display (see the head of startupbench.cpp)" << Qt::endl;
        return 1;
    }
    // The programs' windows are found through the window manager's list.
    WindowManager windowManager(probe);
    if (!windowManager.isRunning()) {
        out << "startupbench: no window manager (openbox) on the display" << Qt::endl;
        return 1;
    }
    if (!AdoptedProcesses::adopt()) {
        out << "startupbench: cannot adopt what the programs leave running" << Qt::endl;
        return 1;
    }
    sitesim::Server server;
    sitesim::installEndpoints(server);
    QTemporaryDir confDir;
    const QString siteConf = confDir.filePath(QStringLiteral("site.conf"));
    if (!server.start() || !sitesim::writeSiteConf(server, siteConf)) {
        out << "startupbench: sitesim does not start" << Qt::endl;
        return 1;
    }
    const QString binDir = QCoreApplication::applicationDirPath();
    std::vector<Side> sides;
    sides.push_back({ QStringLiteral("stowline (login page)"), binDir + QStringLiteral("/stowline"),
        mainWindowTitle, {} });
    if (parser.isSet(referenceOption))
        sides.push_back({ QStringLiteral("reference stowline"), parser.value(referenceOption),
            mainWindowTitle, {} });
    sides.push_back({ QStringLiteral("one QWebEngineView"),
        binDir + QStringLiteral("/minimalwebview"), QStringLiteral("minimalwebview"), {} });
    const Side &bare = sides.back();

    for (int i = 0; i < runs; ++i) {
        // The programs take turns; who goes first rotates with the rounds.
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side &side = sides[(k + std::size_t(i)) % sides.size()];
            {
                Run run(side.program, {}, siteConf);
                if (!waitForPixel(probe, run, side.title, 0.5, 0.5, notBlack)) {
                    out << "startupbench: " << side.program << " showed no window" << Qt::endl;
                    return 1;
                }
                side.ms.push_back(double(run.elapsedMs()));
            }
            waitUntilGone(side.title);
        }
    }
    out << "from the process's start to the first non-black pixel at its window's centre, " << runs
        << " runs each, the programs in turn:" << Qt::endl;
    for (const Side &side : sides) {
        out << "  " << side.label.leftJustified(26) << " median " << PairedRounds::median(side.ms)
            << " ms";
        if (&side != &bare)
            out << ", " << ratio(PairedRounds::medianRatio(side.ms, bare.ms))
                << " x the bare web view (median of the paired ratios)";
        out << Qt::endl;
    }
    if (sides.size() == 3)
        out << "  this stowline / the reference, median of the paired ratios: "
            << ratio(PairedRounds::medianRatio(sides[0].ms, sides[1].ms)) << Qt::endl;

    out << "resident memory, settled (own process / with its web engine processes), and the "
           "time from the start to the page painted:"
        << Qt::endl;
    for (const Side &side : sides) {
        if (&side == &bare)
            continue;
        Memory login;
        Memory work;
        if (!pagesOf(side.program, siteConf, probe, login, work)) {
            out << "startupbench: " << side.program << " did not reach both pages" << Qt::endl;
            return 1;
        }
        out << "  " << side.label << Qt::endl;
        out << "    login page               " << mib(login.own) << " / " << mib(login.all) << ", "
            << login.shownMs << " ms" << Qt::endl;
        out << "    work page                " << mib(work.own) << " / " << mib(work.all) << ", "
            << work.shownMs << " ms (logged in from the start URL)" << Qt::endl;
    }
    out << "runs ended by SIGTERM: " << endings.quit
        << ", by SIGKILL 10 s later: " << endings.killed
        << "; their processes still there after them, ended: " << endings.leftBehind.terminated
        << " by SIGTERM, " << endings.leftBehind.killed << " by SIGKILL" << Qt::endl;
    return endings.killed == 0 ? 0 : 1;
}
