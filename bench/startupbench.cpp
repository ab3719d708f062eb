// startupbench: how long stowline takes from its start to the first painted
// main window against a local sitesim, beside a minimal program that shows
// one QWebEngineView, measured alternately in the same run (median of
// several runs each); and the resident memory of stowline at the login page
// and at the work page. Runs on the display in DISPLAY; without one:
//   XVFB_SCREEN=1920x1080x24 XVFB_DPI=96 cmake/xvfb-exec.sh build/bin/startupbench
#include "app/startup.h"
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
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool present = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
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
    xcb_connection_t *m_connection;
};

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
        m_process.kill();
        m_process.waitForFinished();
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    qint64 elapsedMs() const { return m_timer.elapsed(); }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QElapsedTimer m_timer;
};

// Waits until the window of the title shows a pixel that passes the test at
// a point given as fractions of its size; false after the time-out.
bool waitForPixel(const PixelProbe &probe, const Run &run, const QString &title, qreal fx, qreal fy,
    const std::function<bool(qint64)> &test)
{
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && run.isRunning()) {
        if (const WId window = Startup::findTopLevelWindow(title)) {
            const QSize size = probe.size(window);
            const qint64 value
                = probe.pixel(window, int(size.width() * fx), int(size.height() * fy));
            if (value >= 0 && test(value))
                return true;
        }
        QThread::msleep(pollMs);
    }
    return false;
}

// A killed program's window leaves the window manager's list a moment later.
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

bool nearlyWhite(qint64 pixel)
{
    return ((pixel >> 16) & 0xff) > 0xf0 && ((pixel >> 8) & 0xff) > 0xf0 && (pixel & 0xff) > 0xf0;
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

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QString mib(qint64 kib)
{
    return QString::number(kib / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

struct Memory {
    qint64 own = 0;
    qint64 all = 0;
};

// Starts stowline, waits for the page and lets it settle; false on failure.
bool memoryAt(const QString &stowline, const QStringList &arguments, const QString &siteConf,
    const PixelProbe &probe, qreal fy, const std::function<bool(qint64)> &test, Memory &memory)
{
    {
        const Run run(stowline, arguments, siteConf);
        if (!waitForPixel(probe, run, mainWindowTitle, 0.6, fy, test))
            return false;
        QThread::msleep(settleMs);
        memory.own = residentKiB(run.pid());
        memory.all = residentKiBWithDescendants(run.pid());
    }
    waitUntilGone(mainWindowTitle);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Start-up time and memory of stowline"));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
        QStringLiteral("runs of each program"), QStringLiteral("n"), QStringLiteral("5"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    QTextStream out(stdout);

    const PixelProbe probe;
    if (!probe.isValid() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "startupbench: needs a display (see the head of startupbench.cpp)" << Qt::endl;
        return 1;
    }
    // The programs' windows are found through the window manager's list.
    QProcess windowManager;
    if (!probe.hasWindowManager()) {
        windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        windowManager.setStandardOutputFile(QProcess::nullDevice());
        windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        const QDeadlineTimer deadline(startTimeoutMs);
        while (!probe.hasWindowManager() && !deadline.hasExpired())
            QThread::msleep(pollMs);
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
    const QString stowline = binDir + QStringLiteral("/stowline");
    const QString minimal = binDir + QStringLiteral("/minimalwebview");

    QList<qint64> stowlineMs;
    QList<qint64> minimalMs;
    for (int i = 0; i < runs; ++i) {
        const struct {
            const QString &program;
            const QString title;
            QList<qint64> &times;
        } programs[] = {
            { stowline, mainWindowTitle, stowlineMs },
            { minimal, QStringLiteral("minimalwebview"), minimalMs },
        };
        for (const auto &program : programs) {
            {
                const Run run(program.program, {}, siteConf);
                if (!waitForPixel(probe, run, program.title, 0.5, 0.5, notBlack)) {
                    out << "startupbench: " << program.program << " showed no window" << Qt::endl;
                    return 1;
                }
                program.times.append(run.elapsedMs());
            }
            waitUntilGone(program.title);
        }
    }
    const qint64 stowlineMedian = median(stowlineMs);
    const qint64 minimalMedian = median(minimalMs);
    out << "start-up to the first painted window, median of " << runs << " runs:" << Qt::endl;
    out << "  stowline (login page)      " << stowlineMedian << " ms" << Qt::endl;
    out << "  one QWebEngineView         " << minimalMedian << " ms" << Qt::endl;
    out << "  ratio                      "
        << QString::number(double(stowlineMedian) / std::max<qint64>(1, minimalMedian), 'f', 2)
        << Qt::endl;

    // The login page as a user finds it, and the work page after a login
    // from the start-up URL, whose header is white where the login page is dark.
    Memory login;
    Memory work;
    if (!memoryAt(stowline, {}, siteConf, probe, 0.5, notBlack, login)
        || !memoryAt(stowline,
            { QStringLiteral("paxendoupload://login?userid=demo&userpw=demo1234") }, siteConf,
            probe, 0.06, nearlyWhite, work)) {
        out << "startupbench: stowline did not reach the login or the work page" << Qt::endl;
        return 1;
    }
    out << "resident memory of stowline, settled (own process / with its web engine processes):"
        << Qt::endl;
    out << "  login page                 " << mib(login.own) << " / " << mib(login.all) << Qt::endl;
    out << "  work page                  " << mib(work.own) << " / " << mib(work.all) << Qt::endl;
    windowManager.terminate();
    windowManager.waitForFinished();
    return 0;
}
