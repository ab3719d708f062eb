#include "agent/agentclient.h"
#include "agent/agentjob.h"
#include "tests/agent/agentfixture.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/xwindows.h"

#include <QFile>
#include <QTest>

namespace {

IsolatedHome home;

// Qt's GLX integration plugin, when the process loaded it (libGLX itself comes
// with Qt's GUI library and is mapped anyway; the plugin brings in the driver).
QStringList glxLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(maps unreadable)") };
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (path.contains(QLatin1String("glx-integration")) && !found.contains(path))
            found.append(path);
    }
    return found;
}

} // namespace

// The agent on a real display, the test's own Xvfb: its window is painted
// without OpenGL unless the user's environment asks for it, since Qt's GLX
// integration alone would take more memory than the rest of the agent.
class tst_AgentDisplay : public QObject {
    Q_OBJECT

private slots:
    void windowIsPaintedWithoutOpenGl_data();
    void windowIsPaintedWithoutOpenGl();
    void windowAtStartOnlyWhenAsked_data();
    void windowAtStartOnlyWhenAsked();
    void windowScalesWithTheScreen();
};

void tst_AgentDisplay::windowIsPaintedWithoutOpenGl_data()
{
    QTest::addColumn<QByteArray>("integration");
    QTest::addColumn<bool>("glx");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("asked for GLX") << QByteArray("xcb_glx") << true;
}

void tst_AgentDisplay::windowIsPaintedWithoutOpenGl()
{
    QFETCH(QByteArray, integration);
    QFETCH(bool, glx);
    if (integration.isEmpty())
        qunsetenv("QT_XCB_GL_INTEGRATION");
    else
        qputenv("QT_XCB_GL_INTEGRATION", integration);
    AgentFixture agent;
    QVERIFY(agent.start(AgentFixture::Display::Inherited));

    // A job brings the window up; its one file is missing, so nothing is sent.
    QString reason;
    QVERIFY2(AgentClient::submit({ QStringLiteral("demo"), QStringLiteral("k"),
                                     { QStringLiteral("base||10||\\\\nowhere\\\\a.bin||abc") } },
                 10000, reason),
        qPrintable(reason));
    QTRY_VERIFY(agent.status()
                    .value(QLatin1String("window"))
                    .toObject()
                    .value(QLatin1String("visible"))
                    .toBool());

    const QStringList libraries = glxLibraries(agent.processId());
    QVERIFY2(libraries.isEmpty() != glx, qPrintable(libraries.join(QLatin1Char(' '))));
    agent.kill();
    AgentFixture::clearData();
}

void tst_AgentDisplay::windowAtStartOnlyWhenAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("visible");
    QTest::newRow("started by a program") << QStringList() << false;
    QTest::newRow("started from the menu") << QStringList { QStringLiteral("--window") } << true;
}

// With nothing to send, the window shows at start only when the seller asked
// for it; the window is made, and shown or not, before the socket answers.
void tst_AgentDisplay::windowAtStartOnlyWhenAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, visible);
    qunsetenv("QT_XCB_GL_INTEGRATION");
    AgentFixture agent;
    QVERIFY(agent.start(AgentFixture::Display::Inherited, 0, arguments));
    const QJsonObject window = agent.status().value(QLatin1String("window")).toObject();
    QVERIFY(!window.isEmpty());
    QCOMPARE(window.value(QLatin1String("visible")).toBool(), visible);
    agent.kill();
    AgentFixture::clearData();
}

// At 192 dpi (tst_agentdisplay_192dpi) the window is drawn at scale 2, as
// stowline's are, and in the product's faces at any resolution.
void tst_AgentDisplay::windowScalesWithTheScreen()
{
    qunsetenv("QT_XCB_GL_INTEGRATION");
    AgentFixture agent;
    QVERIFY(agent.start(AgentFixture::Display::Inherited, 0, { QStringLiteral("--window") }));
    const QJsonObject window = agent.status().value(QLatin1String("window")).toObject();
    const double ratio = window.value(QLatin1String("devicePixelRatio")).toDouble();
    QVERIFY2(qAbs(ratio - XWindows::screenDpi() / 96.0) < 0.01, qPrintable(QString::number(ratio)));
    QCOMPARE(window.value(QLatin1String("fontFamily")).toString(), QStringLiteral("WebSubsetFont"));
    agent.kill();
    AgentFixture::clearData();
}

QTEST_GUILESS_MAIN(tst_AgentDisplay)
#include "tst_agentdisplay.moc"
