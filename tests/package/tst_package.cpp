// Builds the Debian package, installs it on this machine and checks it as a
// user and a distribution would: lint, desktop entries, the link handler, the
// installed programs, and a purge that leaves nothing behind.
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/handler/hovlinkrun.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString packageName = QStringLiteral("paxendo-uploader");
// Programs are looked up under this folder in /proc and in the file list of dpkg; a slash is added
// wherever it serves as a prefix.
const QString programDir = QStringLiteral("/usr/lib/paxendo-uploader");
const QString launcher = QStringLiteral("/usr/share/applications/com.paxendo.stowline.desktop");
// xdg-mime answers with the file name of this entry, not with its path, so
// installedHandlerIsTheSchemesDefault compares against that last part.
const QString linkHandler = QStringLiteral("/usr/share/applications/com.paxendo.hovlink.desktop");
const QString autostartEntry = QStringLiteral("/etc/xdg/autostart/com.paxendo.uploadagent.desktop");
const QString agentEntry
    = QStringLiteral("/usr/share/applications/com.paxendo.uploadagent.desktop");
const QString metainfo = QStringLiteral("/usr/share/metainfo/com.paxendo.stowline.metainfo.xml");
const QString mainWindowTitle = QStringLiteral("Paxendo Razev Uploader");

// The exit code keeps its -1 when the program did not start, ran out of time or crashed, so a
// comparison with 0 fails in these cases too.
struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // Failures come back as a Run instead of ending the test, so the caller decides and can print
    // the output with its own check.
    QProcess process;
    process.setProcessEnvironment(environment);
    // Tools such as dpkg and cpack report problems on standard error; merged, that text is in the
    // output a failing check prints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // cpack takes its configuration from the working directory by default, which is why commands
    // start in the build folder.
    process.setWorkingDirectory(QStringLiteral(PAXENDO_BINARY_DIR));
    process.start(program, arguments);
    Run result;
    // This is false after the timeout and also when the program could not be started; both give
    // the text below and leave the exit code at -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waiting again lets the killed child be reaped before the QProcess goes out of scope.
        process.waitForFinished();
        result.output = QStringLiteral("timed out: ") + program;
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // After a crash the exit code has no meaning, so it is taken over from a normal exit only.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

bool isInstalled()
{
    // A package that was removed but not purged is still known to dpkg with another status, so the
    // full status text is compared, not just whether the query succeeds.
    return run(QStringLiteral("dpkg-query"),
        { QStringLiteral("-W"), QStringLiteral("-f=${Status}"), packageName })
        .output.contains(QLatin1String("install ok installed"));
}

// The value of a key in the main group of a desktop entry.
QString desktopValue(const QString &path, const QString &key)
{
    // The first line that begins with the key and an equals sign wins. Name does not match a line
    // Name[ko]=..., because the equals sign must follow directly; the translated value is asked
    // for with the key Name[ko]. A file that cannot be read and a missing key both give an empty
    // string.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

// The processes running a program of the installed folder, by pid.
QList<qint64> installedProcesses()
{
    // The link /proc/PID/exe names the program file a process runs. It keeps that path after the
    // file is deleted, with a note appended by the kernel, so the prefix test also finds a process
    // that outlived the purge.
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // /proc also holds folders such as self and sys; the failed number conversion keeps them
        // out.
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        // The added slash keeps out a folder whose name merely begins like programDir.
        if (number && exe.startsWith(programDir + QLatin1Char('/')))
            pids.append(pid);
    }
    return pids;
}

// The names of the top-level windows on the display, as the X server lists them.
QString windowNames()
{
    // The tree lists the title of a window in quotes, followed by its instance and class names in
    // brackets. If xwininfo fails, the output holds no such line and the searches for a title just
    // find nothing.
    return run(
        QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") }, 10000)
        .output;
}

// Whether a top-level window of the title carries the class its launcher
// names, so that the desktop shows the launcher's name and icon for it.
bool windowHasLaunchersClass(const QString &title, const QString &entry)
{
    // An entry without StartupWMClass counts as a failure. For a title T and a class C the pattern
    // accepts "T": ("anything" "C"): the first name in the brackets is the instance and may
    // differ, the second must be the class. Both values are escaped, so dots in them match only
    // dots.
    const QString wmClass = desktopValue(entry, QStringLiteral("StartupWMClass"));
    return !wmClass.isEmpty()
        && windowNames().contains(QRegularExpression(
            QStringLiteral("\"%1\": \\(\"[^\"]*\" \"%2\"\\)")
                .arg(QRegularExpression::escape(title), QRegularExpression::escape(wmClass))));
}

} // namespace

// Qt Test runs the slots in the order they are declared. initTestCase installs the package the
// cases work on, and purgeLeavesNothingBehind has to stay last because it takes the package away
// again.
class tst_Package : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lintianFindsNoErrors();
    void desktopEntriesAndMetadataValidate();
    void installedHandlerIsTheSchemesDefault();
    void installedHovlinkResumesAgainstTheSite();
    void autostartEntryEndsAtOnceWithNothingToSend();
    void agentMenuEntryShowsItsWindow();
    void launcherReachesTheLoginPage();
    void purgeLeavesNothingBehind();

private:
    // Path of the built package as cpack printed it; initTestCase sets it and the lintian case
    // reads it.
    QString m_deb;
    // The list is taken while the package is installed, since dpkg can no longer give it after the
    // purge that checks it.
    QStringList m_installedPaths;
    IsolatedHome *m_home = nullptr;
};

void tst_Package::initTestCase()
{
    // A skip here skips all the cases, so none of them has to test for root or for an installed
    // package.
    if (geteuid() != 0)
        QSKIP("The package test installs into the system with dpkg and needs root.");
    if (QStandardPaths::findExecutable(QStringLiteral("cpack")).isEmpty())
        QSKIP("cpack is not installed.");

    const Run cpack = run(QStringLiteral("cpack"), { QStringLiteral("-G"), QStringLiteral("DEB") });
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    // A line ending in "package: /build/a.deb generated" yields /build/a.deb. The path is captured
    // up to the first blank, so the name and version of the package need not be known here.
    const QRegularExpression generated(QStringLiteral("package: (\\S+\\.deb) generated"));
    const QRegularExpressionMatch match = generated.match(cpack.output);
    QVERIFY2(match.hasMatch(), qPrintable(cpack.output));
    m_deb = match.captured(1);

    // dpkg does not fetch dependencies; if one is missing it leaves the package unconfigured and
    // exits with an error, which ends the run here.
    const Run install = run(QStringLiteral("dpkg"), { QStringLiteral("-i"), m_deb });
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    QVERIFY(isInstalled());
    const Run list = run(QStringLiteral("dpkg"), { QStringLiteral("-L"), packageName });
    m_installedPaths = list.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // These stand for the kinds of content the package carries: programs, the site data and Qt's
    // Korean translation. The loop names the absent file when it fails.
    for (const QString &file : { QStringLiteral("stowline"), QStringLiteral("hovlink"),
             QStringLiteral("site.db"), QStringLiteral("translations/qt_ko.qm") })
        QVERIFY2(m_installedPaths.contains(programDir + QLatin1Char('/') + file), qPrintable(file));
}

void tst_Package::cleanupTestCase()
{
    // Runs after failed cases as well, when a program may still be running. The processes are
    // killed before the package goes, and the purge is left out if the last case has already done
    // it.
    for (qint64 pid : installedProcesses())
        ::kill(pid_t(pid), SIGKILL);
    if (geteuid() == 0 && isInstalled())
        run(QStringLiteral("dpkg"), { QStringLiteral("--purge"), packageName });
}

void tst_Package::lintianFindsNoErrors()
{
    const Run lint = run(QStringLiteral("lintian"), { QStringLiteral("--allow-root"), m_deb });
    // Only lines that begin with E: are errors; warnings and notes do not fail this check. A
    // lintian that could not run prints no such line, so the exit code is checked as well.
    const QStringList errors
        = lint.output.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty(), qPrintable(lint.output));
    QVERIFY2(lint.exitCode == 0, qPrintable(lint.output));
}

void tst_Package::desktopEntriesAndMetadataValidate()
{
    for (const QString &entry : { launcher, linkHandler, autostartEntry, agentEntry }) {
        const Run validate = run(QStringLiteral("desktop-file-validate"), { entry });
        // The validator can print warnings and still exit with 0, so its output must be empty too.
        QVERIFY2(validate.exitCode == 0 && validate.output.trimmed().isEmpty(),
            qPrintable(entry + QLatin1Char('\n') + validate.output));
    }
    // Without network access the result does not depend on whether the addresses named in the
    // metadata can be reached.
    const Run appstream = run(QStringLiteral("appstreamcli"),
        { QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo });
    QVERIFY2(appstream.exitCode == 0, qPrintable(appstream.output));

    QCOMPARE(desktopValue(launcher, QStringLiteral("Categories")),
        QStringLiteral("Network;FileTransfer;"));
    QVERIFY(!desktopValue(launcher, QStringLiteral("Name[ko]")).isEmpty());
    // The icon the launcher names is in the hicolor theme, as a picture and at every size.
    const QString icon = desktopValue(launcher, QStringLiteral("Icon"));
    QVERIFY(QFileInfo::exists(
        QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(icon)));
    // For 16 the path becomes hicolor/16x16/apps/NAME.png, since both places marked %1 take the
    // size.
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
        QVERIFY2(
            QFileInfo::exists(
                QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon)),
            qPrintable(QString::number(size)));
}

void tst_Package::installedHandlerIsTheSchemesDefault()
{
    // A fresh user with no mimeapps.list of their own gets the package's handler.
    const QTemporaryDir home;
    // Home, configuration and data all point into an empty folder, so a choice made by the user
    // running the test cannot answer the query.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // xdg-mime takes the desktop's own way of looking up defaults when this variable names one;
    // without it the general lookup is tested.
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    const Run query = run(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"),
            QStringLiteral("x-scheme-handler/paxendoupload") },
        30000, environment);
    QCOMPARE(query.output.trimmed(), QFileInfo(linkHandler).fileName());
}

void tst_Package::installedHovlinkResumesAgainstTheSite()
{
    SiteFixture site;
    QVERIFY(site.isReady());
    const QTemporaryDir home;
    // The installed program is run, not the one in the build folder. KEY is the password in the
    // link, and the check below makes sure it is not printed.
    const HovlinkOutcome outcome
        = runHovlink({ QStringLiteral("paxendoupload://resume?user=demo&userpw=KEY&item=9001") },
            homeEnvironment(home.path(), site.confPath()), QStringLiteral("/usr/bin/hovlink"));
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("[resume] 업로드 재개 대상 item 목록")),
        qPrintable(outcome.output));
    QVERIFY(!outcome.output.contains(QLatin1String("KEY")));
    // One single request must have both the path and the file_list field; the two found in
    // different requests do not count.
    bool asked = false;
    for (const sitesim::Request &request : site.server().requests())
        asked = asked
            || (request.path == QLatin1String("/module/tab8_1.php")
                && request.body.contains("file_list"));
    QVERIFY(asked);

    // hovlink has handed the job to the upload agent it started beside
    // itself, which outlives it; it belongs to this test's user only.
    const QList<qint64> agents = installedProcesses();
    // The count comes first, because agents.first() needs an element.
    QCOMPARE(agents.size(), 1);
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(agents.first())).symLinkTarget(),
        programDir + QStringLiteral("/uploadagent"));
    // The agent would otherwise still be running in the cases that follow, and the last of them
    // demands that no installed process is left.
    for (qint64 pid : agents)
        ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY(installedProcesses().isEmpty());
}

// Every user's session starts the agent the package installed; with nothing
// unfinished it ends at once instead of staying resident.
void tst_Package::autostartEntryEndsAtOnceWithNothingToSend()
{
    QVERIFY(m_installedPaths.contains(autostartEntry));
    const QStringList exec
        = QProcess::splitCommand(desktopValue(autostartEntry, QStringLiteral("Exec")));
    // value(0) gives an empty string when the entry has no command, so this fails cleanly and
    // exec.first() below has an element.
    QCOMPARE(exec.value(0), programDir + QStringLiteral("/uploadagent"));
    // A user of its own, apart from the agent the other cases may have started.
    QTemporaryDir user;
    QVERIFY(QDir(user.path()).mkpath(QStringLiteral("runtime")));
    // The XDG rules demand that a runtime folder is open to its owner alone, and Qt checks this.
    QFile::setPermissions(user.filePath(QStringLiteral("runtime")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no X display and no platform chosen by the test run, the agent has to find out that
    // there is nothing to send without showing a window.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), user.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.filePath(QStringLiteral("runtime")));
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.remove(QLatin1String(name));
    // An agent that stays resident is killed after 30 seconds and comes back with -1. The text
    // checked below tells the intended end from any other exit with 0.
    const Run agent = run(exec.first(), exec.mid(1), 30000, environment);
    QVERIFY2(agent.exitCode == 0, qPrintable(agent.output));
    QVERIFY2(agent.output.contains(QStringLiteral("보낼 파일이 없어 끝냅니다")),
        qPrintable(agent.output));
}

// A seller whose desktop shows no tray reaches the agent's window from the
// menu, also when nothing waits to be sent.
void tst_Package::agentMenuEntryShowsItsWindow()
{
    QVERIFY(m_installedPaths.contains(agentEntry));
    // The key must be absent; even NoDisplay=false would fail here.
    QVERIFY(desktopValue(agentEntry, QStringLiteral("NoDisplay")).isEmpty());
    const QStringList exec
        = QProcess::splitCommand(desktopValue(agentEntry, QStringLiteral("Exec")));
    QCOMPARE(exec.value(0), programDir + QStringLiteral("/uploadagent"));
    const QTemporaryDir home;
    QProcessEnvironment environment = homeEnvironment(home.path(), QString());
    // xwininfo sees X11 windows only, so the platform is set whatever the test run itself uses.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess agent;
    agent.setProcessEnvironment(environment);
    agent.setProcessChannelMode(QProcess::MergedChannels);
    agent.start(exec.first(), exec.mid(1));
    QVERIFY(agent.waitForStarted());
    // The quotes belong to the search text, so a longer title that merely contains these words
    // does not match.
    QTRY_VERIFY_WITH_TIMEOUT(windowNames().contains(QStringLiteral("\"Paxendo 업로드\"")), 30000);
    QVERIFY2(windowHasLaunchersClass(QStringLiteral("Paxendo 업로드"), agentEntry),
        qPrintable(windowNames()));
    // Having shown its window the agent must stay, unlike the autostart command, which ends when
    // nothing is waiting.
    QCOMPARE(agent.state(), QProcess::Running);
    agent.terminate();
    QVERIFY(agent.waitForFinished(10000));
    QVERIFY2(agent.exitCode() == 0, qPrintable(QString::fromUtf8(agent.readAll())));
}

void tst_Package::launcherReachesTheLoginPage()
{
    SiteFixture site;
    QVERIFY(site.isReady());
    const QStringList exec = QProcess::splitCommand(desktopValue(launcher, QStringLiteral("Exec")));
    QVERIFY(!exec.isEmpty());

    const QTemporaryDir home;
    QProcessEnvironment environment = homeEnvironment(home.path(), site.confPath());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The launcher's programs are looked up in the system folders, so a build folder in the
    // tester's own path cannot stand in for an installed one.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // Chromium, on which Qt WebEngine is built, refuses to start as root while its sandbox is on.
    if (geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QProcess stowline;
    stowline.setProcessEnvironment(environment);
    stowline.setProcessChannelMode(QProcess::MergedChannels);
    // A desktop starts the command in the folder named by Path, so the test does the same.
    stowline.setWorkingDirectory(desktopValue(launcher, QStringLiteral("Path")));
    stowline.start(
        QStandardPaths::findExecutable(exec.first(), { QStringLiteral("/usr/bin") }), exec.mid(1));
    QVERIFY(stowline.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        windowNames().contains(QLatin1Char('"') + mainWindowTitle + QLatin1Char('"')), 30000);
    QVERIFY2(windowHasLaunchersClass(mainWindowTitle, launcher), qPrintable(windowNames()));

    // The login page is what the window shows first: wait until it is
    // painted over the empty screen, and keep a picture of it.
    const auto grab = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
    // The top left pixel is taken as the colour of the bare screen, which requires that no window
    // covers that corner.
    const QRgb empty = grab().pixel(0, 0);
    QImage screen;
    // The grab is assigned inside the repeated expression, so screen ends up as the very picture
    // whose middle pixel passed the check.
    QTRY_VERIFY_WITH_TIMEOUT(
        (screen = grab()).pixel(screen.width() / 2, screen.height() / 2) != empty, 20000);
    const QString shot = QStringLiteral(PAXENDO_BINARY_DIR "/tests/screenshots/package-login.png");
    // QImage::save does not create missing folders.
    QDir().mkpath(QFileInfo(shot).path());
    QVERIFY(screen.save(shot));

    stowline.terminate();
    QVERIFY(stowline.waitForFinished(10000));
}

void tst_Package::purgeLeavesNothingBehind()
{
    // Removing and purging are separate steps, as on a user's machine: files registered as
    // configuration stay after the first and go with the second. Both must succeed.
    const Run remove = run(QStringLiteral("dpkg"), { QStringLiteral("--remove"), packageName });
    QVERIFY2(remove.exitCode == 0, qPrintable(remove.output));
    const Run purge = run(QStringLiteral("dpkg"), { QStringLiteral("--purge"), packageName });
    QVERIFY2(purge.exitCode == 0, qPrintable(purge.output));
    QVERIFY(!isInstalled());

    // Folders such as /usr/bin are shared with other packages; everything else is gone.
    QStringList left;
    for (const QString &path : qAsConst(m_installedPaths)) {
        const QFileInfo info(path);
        // exists() follows links and is false for one whose target is gone, so a dangling link
        // left by the package is found through isSymLink().
        if ((info.exists() || info.isSymLink()) && !info.isDir())
            left.append(path);
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    // The loop passes over folders, so the package's own folder needs a check of its own.
    QVERIFY(!QFileInfo::exists(programDir));
    QVERIFY(installedProcesses().isEmpty());
}

// The macro also creates the GUI application object that QGuiApplication::primaryScreen() needs.
QTEST_MAIN(tst_Package)
#include "tst_package.moc"
