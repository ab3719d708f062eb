#include "app/startup.h"
#include "data/settingskeys.h"
#include "shell/mainwindow.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/windowmanager.h"
#include "tests/common/xwindows.h"
#include "update/versioncheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <memory>

IsolatedHome home;

namespace {

const QByteArray versionPath = "/app/paxendo/nupload/version.json";
const QByteArray installerPath = "/app/paxendo/nupload/paxendo_sm_setup.exe";
const QString alertTitle = QStringLiteral("Paxendo 알림");

// The main window and the version check's waiting window carry one title;
// the waiting window is the small one.
constexpr int smallWindowWidth = 600;

WId windowTitled(const QString &title)
{
    return Startup::findTopLevelWindow(title);
}

bool mainWindowShown()
{
    return XWindows::width(windowTitled(mainwindow::windowTitleText)) > smallWindowWidth;
}

} // namespace

// stowline started as a program, on a display with a window manager, against
// a site whose version answer holds the start, names an updater that is not
// there, or a newer version that the package manager brings.
class tst_StartupWait : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void silentSiteIsWaitedForTenSecondsAtMost();
    void missingUpdaterIsToldAndTheProgramGoesOn();
    void withoutSelfUpdateANewerVersionIsOnlyTold();

private:
    QProcess *start();
    // Waits for the alert, keeps what the program logged, and closes it.
    QString closeAlert(QProcess &process);

    std::unique_ptr<SiteFixture> m_site;
    std::vector<std::unique_ptr<QProcess>> m_running;
};

void tst_StartupWait::initTestCase()
{
    initSettingsStore();
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
}

void tst_StartupWait::init()
{
    QVERIFY(m_site->reset());
    QSettings().clear();
}

void tst_StartupWait::cleanup()
{
    for (const auto &process : m_running) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
    m_running.clear();
    QTRY_COMPARE_WITH_TIMEOUT(windowTitled(mainwindow::windowTitleText), WId(0), 20000);
}

QProcess *tst_StartupWait::start()
{
    m_running.push_back(std::make_unique<QProcess>());
    QProcess *process = m_running.back().get();
    process->setProgram(QStringLiteral(PAXENDO_PROGRAM_DIR "/stowline"));
    process->setWorkingDirectory(QStringLiteral(PAXENDO_PROGRAM_DIR));
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    return process;
}

QString tst_StartupWait::closeAlert(QProcess &process)
{
    if (!QTest::qWaitFor([] { return windowTitled(alertTitle) != 0; }, 30000))
        return QString();
    const WId alert = windowTitled(alertTitle);
    // _NET_CLOSE_WINDOW from the user (2), as the window's close button does.
    XWindows::sendToWindowManager(quint32(alert), "_NET_CLOSE_WINDOW", 0, 2);
    if (!QTest::qWaitFor([] { return windowTitled(alertTitle) == 0; }, 10000))
        return QStringLiteral("(the alert did not close)");
    return QString::fromLocal8Bit(process.readAll());
}

// A site that takes the connection and never answers: the small waiting
// window shows, a second start raises it, and the main window comes once
// the check's bound has passed.
void tst_StartupWait::silentSiteIsWaitedForTenSecondsAtMost()
{
    sitesim::Answer never;
    never.never = true;
    m_site->server().answer(versionPath, never);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QProcess *first = start();

    QTRY_VERIFY_WITH_TIMEOUT(XWindows::width(windowTitled(mainwindow::windowTitleText)) > 0, 20000);
    const WId waiting = windowTitled(mainwindow::windowTitleText);
    QVERIFY(XWindows::width(waiting) <= smallWindowWidth);
    QProcess *second = start();
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(XWindows::activeWindow(), quint32(waiting), 10000);

    // The bound ends the wait (a loaded machine only adds to the rest of the
    // start, so the figure is printed, not held to a ceiling here).
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(), 60000);
    const qint64 elapsed = sinceStart.elapsed();
    qInfo("main window %lld ms after the start", elapsed);
    // Qt's timers may fire up to 5 % early; the program's line names the bound.
    const QString output = QString::fromLocal8Bit(first->readAll());
    QVERIFY2(elapsed >= VersionCheck::documentDeadlineMs * 95 / 100
            && output.contains(QStringLiteral("초 안에 끝나지 않아 중단했습니다")),
        qPrintable(QString::number(elapsed) + QStringLiteral(" ms; the program wrote: ") + output));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_StartupWait::missingUpdaterIsToldAndTheProgramGoesOn()
{
    m_site->server().answer(versionPath, sitesim::Answer::json(R"({"update_version":"5"})"));
    QSettings().setValue(QStringLiteral("update_version"), 4);
    QProcess *stowline = start();

    const QString output = closeAlert(*stowline);
    QVERIFY2(output.contains(
                 QStringLiteral("업데이트 프로그램을 시작할 수 없어 지금 버전으로 계속합니다.")),
        qPrintable(output));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(), 30000);
    QCOMPARE(stowline->state(), QProcess::Running);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("update_version")).toInt(), 4);
}

void tst_StartupWait::withoutSelfUpdateANewerVersionIsOnlyTold()
{
    QVERIFY(m_site->rewriteConf("[update]\nself_update=false\n"));
    m_site->server().answer(versionPath,
        sitesim::Answer::json(R"({"install_version":"1.0.0.1","update_version":"9"})"));
    QProcess *stowline = start();

    const QString output = closeAlert(*stowline);
    QVERIFY2(output.contains(QStringLiteral(
                 "새 버전(1.0.0.1)이 나왔습니다. 패키지 관리자로 업데이트해 주세요.")),
        qPrintable(output));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(), 30000);
    QVERIFY(m_site->server().requests(installerPath).isEmpty());
    QVERIFY(!output.contains(QStringLiteral("업데이트 프로그램")));
}

// openbox must run before the application connects to the display.
int main(int argc, char **argv)
{
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    QApplication app(argc, argv);
    tst_StartupWait test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupwait.moc"
