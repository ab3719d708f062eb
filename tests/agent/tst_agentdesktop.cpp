/*
 * Runs the real agent against a private D-Bus session bus and checks its window and its
 * notifications from outside. initTestCase starts the site and the bus and puts the bus address
 * into the environment, which every agent started later inherits. The notification double is
 * exported on that bus from the start, but the service name is claimed only in the test row that
 * wants it. The tests then compare what the agent reports in its status with what xwininfo and the
 * double saw.
 */
#include "agent/agentclient.h"
#include "agent/agentjob.h"
#include "tests/agent/agentfixture.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <memory>

namespace {

IsolatedHome home;

// Gives an empty object when no agent answers, so a missing "visible" reads as false; a test for a
// hidden window must check that the key exists first.
QJsonObject windowOf(const AgentFixture &agent)
{
    return agent.status().value(QLatin1String("window")).toObject();
}

// What xwininfo tells of the agent's window, found by its title as a seller's
// desktop sees it.
QString xwininfoOfWindow()
{
    QProcess xwininfo;
    xwininfo.start(
        QStringLiteral("xwininfo"), { QStringLiteral("-name"), QStringLiteral("Paxendo 업로드") });
    xwininfo.waitForFinished();
    // Empty when xwininfo could not run or found no window, so a search in it simply fails and can
    // be retried.
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

} // namespace

// The desktop's notification service as the agent finds it on the session
// bus: it records every Notify call.
class NotificationsDouble : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public slots:
    // The D-Bus signature is derived from these parameter types, so the unused ones must stay for
    // the agent's call to match. The result is the notification's id: the first call after a clear
    // gets 1, never the 0 that the protocol rules out.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &, const QVariantMap &hints, int)
    {
        calls.append({ summary, body, hints });
        return uint(calls.size());
    }
};

// The agent on a desktop without a tray host (the test's own Xvfb): a second
// start shows its window, and job endings go to the notification service of
// a session bus of the test's own.
class tst_AgentDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void secondStartShowsTheWindow();
    void failedJobIsNotified_data();
    void failedJobIsNotified();

private:
    std::unique_ptr<SiteFixture> m_site;
    QProcess m_bus;
    QString m_busAddress;
    NotificationsDouble m_double;
};

void tst_AgentDesktop::initTestCase()
{
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    // Must be set before an agent starts, since the fixture copies this process's environment for
    // it.
    qputenv("PAXENDO_AGENT_RETRY_MS", "0,50");
    // With --nofork the daemon stays the child of m_bus, so killing m_bus ends it;
    // --print-address=1 writes the bus address to its standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1") });
    QVERIFY2(m_bus.waitForStarted(), "dbus-daemon (Debian: dbus-daemon) is needed");
    // A started process has not necessarily printed its address yet, so wait for the whole line.
    QTRY_VERIFY(m_bus.canReadLine());
    m_busAddress = QString::fromLatin1(m_bus.readLine().trimmed());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLatin1());
    // The connection is found again by the name "double" in the tests and in cleanupTestCase.
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("double"));
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_double,
        QDBusConnection::ExportAllSlots));
}

void tst_AgentDesktop::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("double"));
    m_bus.kill();
    m_bus.waitForFinished();
}

void tst_AgentDesktop::cleanup()
{
    // Runs after each data row, when the test's AgentFixture has already killed its agent, so no
    // running agent still uses the folder.
    AgentFixture::clearData();
    m_double.calls.clear();
}

// Nothing to show at start: the window stays hidden until the second start.
void tst_AgentDesktop::secondStartShowsTheWindow()
{
    AgentFixture agent;
    QVERIFY(agent.start(AgentFixture::Display::Inherited));
    // Without this check, an agent that gave no answer would pass the next line as a hidden
    // window.
    QVERIFY(windowOf(agent).contains(QLatin1String("visible")));
    QVERIFY(!windowOf(agent).value(QLatin1String("visible")).toBool());

    QProcess second;
    second.setProcessEnvironment(AgentFixture::environment(AgentFixture::Display::Inherited));
    // Merged, so the text checked below is found whether the agent writes it to standard output or
    // standard error.
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent"), QStringList());
    // The second process has to end by itself, with code 0, while the first goes on running.
    QVERIFY(second.waitForFinished());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAll());
    QVERIFY2(said.contains(QStringLiteral("창을 보였습니다")), qPrintable(said));
    QTRY_VERIFY(windowOf(agent).value(QLatin1String("visible")).toBool());
    // The status is only the agent's own word; the map state is the X server's view of the same
    // window.
    QTRY_VERIFY2(xwininfoOfWindow().contains(QLatin1String("Map State: IsViewable")),
        qPrintable(xwininfoOfWindow()));
    agent.kill();
}

void tst_AgentDesktop::failedJobIsNotified_data()
{
    QTest::addColumn<bool>("service");
    QTest::newRow("notification service on the bus") << true;
    QTest::newRow("no notification service") << false;
}

// The site does not know the job's key: its one file fails, and the job's
// end says so, once.
void tst_AgentDesktop::failedJobIsNotified()
{
    QFETCH(bool, service);
    QDBusConnection bus(QStringLiteral("double"));
    // Claimed before the agent starts, so the service is there whenever the agent looks for it.
    if (service)
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    AgentFixture agent;
    QVERIFY(agent.start(AgentFixture::Display::Inherited));
    QString reason;
    QVERIFY2(AgentClient::submit({ QStringLiteral("demo"), QStringLiteral("unknown-key-0123456789"),
                                     { QStringLiteral("1") } },
                 10000, reason),
        qPrintable(reason));
    // The job fails some time after submit returns. The retries also run this process's event
    // loop, which delivers the agent's Notify call to m_double.
    QTRY_VERIFY(!windowOf(agent).value(QLatin1String("notifiedBy")).toString().isEmpty());
    // Without the service, the agent reports its tray as the way it told the user.
    QCOMPARE(windowOf(agent).value(QLatin1String("notifiedBy")).toString(),
        service ? QStringLiteral("desktop") : QStringLiteral("tray"));
    if (service) {
        QCOMPARE(m_double.calls.size(), 1);
        QCOMPARE(m_double.calls.first().summary, QStringLiteral("업로드가 끝났습니다 (실패 있음)"));
        QCOMPARE(m_double.calls.first().body, QStringLiteral("파일 0개 완료, 1개 실패"));
        // Urgency 2 is "critical" in the desktop notification protocol.
        QCOMPARE(m_double.calls.first().hints.value(QStringLiteral("urgency")).toInt(), 2);
        // The connection outlives this row, so the name must be given up or the next row would
        // find a service.
        QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
    } else {
        QCOMPARE(m_double.calls.size(), 0);
    }
    // The message is the summary and the body joined by a line break, the same in both rows: one
    // item submitted, so 0 done and 1 failed.
    QCOMPARE(windowOf(agent).value(QLatin1String("message")).toString(),
        QStringLiteral("업로드가 끝났습니다 (실패 있음)\n파일 0개 완료, 1개 실패"));
    agent.kill();
}

// The test process needs no GUI application of its own; the windows belong to the agent processes.
QTEST_GUILESS_MAIN(tst_AgentDesktop)
#include "tst_agentdesktop.moc"
