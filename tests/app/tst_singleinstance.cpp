#include "app/instanceguard.h"
#include "app/startup.h"
#include "shell/mainwindow.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/windowmanager.h"
#include "tests/common/xwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <unistd.h>

IsolatedHome home;

namespace {

// Asks the window manager to minimise a window of another program.
void minimize(WId window)
{
    XWindows::sendToWindowManager(quint32(window), "WM_CHANGE_STATE", 3); // IconicState
}

WId mainWindowOnScreen()
{
    return Startup::findTopLevelWindow(mainwindow::windowTitleText);
}

// The web engine's helper processes among this process's descendants; the
// test is their subreaper, so those of an ended stowline are counted too.
QStringList webEngineHelpers()
{
    QHash<qint64, qint64> parentOf;
    QHash<qint64, QByteArray> commandOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        parentOf.insert(pid, line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
        commandOf.insert(pid, command.readAll());
    }
    QStringList helpers;
    for (auto it = commandOf.cbegin(); it != commandOf.cend(); ++it) {
        if (!it.value().contains("QtWebEngineProcess"))
            continue;
        for (qint64 up = parentOf.value(it.key()); up > 1; up = parentOf.value(up)) {
            if (up == QCoreApplication::applicationPid()) {
                helpers.append(QString::number(it.key()));
                break;
            }
        }
    }
    return helpers;
}

} // namespace

// stowline itself, started as a program against one site, on a display
// with a window manager. Each function ends with no copy running.
class tst_SingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void secondStartActivatesTheFirstWindow_data();
    void secondStartActivatesTheFirstWindow();
    void endedCopyDoesNotBlock_data();
    void endedCopyDoesNotBlock();
    void heldGuardWithoutWindowEndsTheSecondStart();
    void guardIsPerSession();

private:
    std::unique_ptr<QProcess> start();
    void stop(QProcess &process);

    std::unique_ptr<SiteFixture> m_site;
    std::vector<std::unique_ptr<QProcess>> m_running;
};

void tst_SingleInstance::initTestCase()
{
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
}

void tst_SingleInstance::cleanup()
{
    for (const auto &process : m_running)
        stop(*process);
    m_running.clear();
    QTRY_COMPARE_WITH_TIMEOUT(mainWindowOnScreen(), WId(0), 20000);
}

std::unique_ptr<QProcess> tst_SingleInstance::start()
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(PAXENDO_PROGRAM_DIR "/stowline"));
    process->setWorkingDirectory(QStringLiteral(PAXENDO_PROGRAM_DIR));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    return process;
}

void tst_SingleInstance::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

void tst_SingleInstance::secondStartActivatesTheFirstWindow_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::newRow("behind another window") << false;
    QTest::newRow("minimised") << true;
}

void tst_SingleInstance::secondStartActivatesTheFirstWindow()
{
    QFETCH(bool, minimized);
    m_running.push_back(start());
    QProcess &first = *m_running.back();
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowOnScreen() != 0, 30000);
    const WId firstWindow = mainWindowOnScreen();
    // Another window takes the focus away from it.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    other.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(XWindows::activeWindow(), quint32(other.winId()), 10000);
    if (minimized) {
        minimize(firstWindow);
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::isMinimized(quint32(firstWindow)), 10000);
    }

    const std::unique_ptr<QProcess> second = start();
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(XWindows::activeWindow(), quint32(firstWindow), 10000);
    QVERIFY(!XWindows::isMinimized(quint32(firstWindow)));
    QCOMPARE(first.state(), QProcess::Running);
}

void tst_SingleInstance::endedCopyDoesNotBlock_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// A copy that was killed leaves its lock file behind, but never its lock.
// Asked to end, it ends as after a normal quit, web engine helpers and all.
void tst_SingleInstance::endedCopyDoesNotBlock()
{
    QFETCH(int, signal);
    m_running.push_back(start());
    QProcess &first = *m_running.back();
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowOnScreen() != 0, 30000);
    QVERIFY(!webEngineHelpers().isEmpty());
    ::kill(pid_t(first.processId()), signal);
    QVERIFY(first.waitForFinished(30000));
    if (signal == SIGTERM) {
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(webEngineHelpers(), QStringList(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindowOnScreen(), WId(0), 20000);

    m_running.push_back(start());
    QTRY_VERIFY_WITH_TIMEOUT(mainWindowOnScreen() != 0, 30000);
    QCOMPARE(m_running.back()->state(), QProcess::Running);
}

// A first copy that shows no main window yet (its installer dialog is
// open, say) still holds the guard; the second start ends at once.
void tst_SingleInstance::heldGuardWithoutWindowEndsTheSecondStart()
{
    InstanceGuard held;
    QVERIFY(held.claim());
    const std::unique_ptr<QProcess> second = start();
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(mainWindowOnScreen(), WId(0));
}

// One guard per display of the user; the holder is known by its process id.
void tst_SingleInstance::guardIsPerSession()
{
    InstanceGuard first(QStringLiteral(":7"));
    QVERIFY(first.claim());
    InstanceGuard again(QStringLiteral(":7"));
    QVERIFY(!again.claim());
    QCOMPARE(again.holderPid(), QCoreApplication::applicationPid());
    InstanceGuard otherDisplay(QStringLiteral(":8"));
    QVERIFY(otherDisplay.claim());
    // The lock lives in the user's own runtime folder, owner-only.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo lock(QDir(runtime).filePath(QStringLiteral("paxendo-stowline-_7.lock")));
    QVERIFY(lock.exists());
    QCOMPARE(lock.permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
}

// openbox must run before the application connects to the display.
int main(int argc, char **argv)
{
    // Helpers that outlive a stowline become this process's children.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    QApplication app(argc, argv);
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
