#include "tests/common/sitefixture.h"
#include "tests/handler/hovlinkrun.h"
#include "tools/sitesim/installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray versionPath = "/app/paxendo/nupload/version.json";
const QByteArray installerPath = "/app/paxendo/nupload/paxendo_sm_setup.exe";
const QByteArray listPath = "/module/tab8_1.php";
const QString resumeUrl = QStringLiteral("paxendoupload://resume?user=bob&userpw=k3y&item=7");
const QByteArray engineConf = "\n[engine]\nfolder=" PAXENDO_RECORDING_ENGINE_DIR "\n";

// With QT_DEBUG_PLUGINS Qt logs every plugin it loads. A platform plugin is
// loaded by the widget (or GUI) application alone, when it connects to the
// window system.
QString platformLoaded(const QString &output)
{
    static const QRegularExpression line(
        QStringLiteral("loaded library \"[^\"]*/platforms/[^\"]*\""));
    return line.match(output).captured();
}

QString xwininfo(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), arguments);
    return process.waitForFinished(10000) ? QString::fromLocal8Bit(process.readAll()) : QString();
}

// The top-level windows of hovlink (by their class) that the X server shows.
int viewableHovlinkWindows()
{
    static const QRegularExpression window(QStringLiteral("^\\s*(0x[0-9a-f]+) .*\\(\"hovlink\" "),
        QRegularExpression::MultilineOption);
    int viewable = 0;
    auto windows
        = window.globalMatch(xwininfo({ QStringLiteral("-root"), QStringLiteral("-children") }));
    while (windows.hasNext()) {
        const QString id = windows.next().captured(1);
        if (xwininfo({ QStringLiteral("-id"), id })
                .contains(QLatin1String("Map State: IsViewable")))
            ++viewable;
    }
    return viewable;
}

// The whole display, kept for a look at what the window shows.
bool saveScreen(const QString &name)
{
    const QString shot = QStringLiteral(PAXENDO_BINARY_DIR "/tests/screenshots/") + name;
    return QDir().mkpath(QFileInfo(shot).path())
        && QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
}

} // namespace

// hovlink on a real display, the test's own Xvfb, as a desktop user starts
// it: the installer dialog still shows there, and every other path runs
// without connecting to the window system.
class tst_HovlinkDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void installerDialogShowsOnTheDisplay();
    void failedResumeIsShownOnTheDisplay();
    void windowlessPathsLoadNoPlatform_data();
    void windowlessPathsLoadNoPlatform();

private:
    QProcessEnvironment environment() const;
    QString path(const QString &relative) const { return m_home->filePath(relative); }

    SiteFixture *m_site = nullptr;
    QTemporaryDir *m_home = nullptr;
    QByteArray m_publisherConf;
    // Holds the installer's download until the test has seen the dialog.
    QSemaphore m_downloadGate;
};

void tst_HovlinkDisplay::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on a display of its own");
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    m_publisherConf = sitesim::writePublisherKey(m_site->confPath());
    QVERIFY(!m_publisherConf.isEmpty());
}

void tst_HovlinkDisplay::cleanupTestCase()
{
    delete m_site;
}

void tst_HovlinkDisplay::init()
{
    QVERIFY(m_site->reset());
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
}

void tst_HovlinkDisplay::cleanup()
{
    // A download still held must not keep the server's worker once the case ends.
    m_downloadGate.release();
    delete m_home;
    m_home = nullptr;
}

QProcessEnvironment tst_HovlinkDisplay::environment() const
{
    QProcessEnvironment environment = homeEnvironment(m_home->path(), m_site->confPath());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("PAXENDO_ENGINE_JOURNAL"), path(QStringLiteral("journal")));
    return environment;
}

// The whole road on the display: the dialog is mapped while its download is
// held, then the installer arrives, passes its signature check and is started.
void tst_HovlinkDisplay::installerDialogShowsOnTheDisplay()
{
    QVERIFY(m_site->rewriteConf(m_publisherConf));
    m_site->server().answer(versionPath, sitesim::Answer::json(R"({"install_version":"1.0.0.1"})"));
    m_site->server().handle(installerPath, [this](const sitesim::Request &) {
        m_downloadGate.tryAcquire(1, 30000);
        return sitesim::Answer::binary(sitesim::standInInstaller());
    });
    QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));

    QProcess hovlink;
    hovlink.setProcessEnvironment(environment());
    hovlink.setProcessChannelMode(QProcess::MergedChannels);
    hovlink.start(builtHovlink, { resumeUrl });
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->server().requests(installerPath).isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(viewableHovlinkWindows(), 1, 20000);
    QVERIFY(saveScreen(QStringLiteral("hovlink-installer.png")));
    m_downloadGate.release();

    QVERIFY(hovlink.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(hovlink.readAll());
    QCOMPARE(hovlink.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hovlink.exitCode(), 0);
    QVERIFY2(platformLoaded(output).endsWith(QLatin1String("/libqxcb.so\"")),
        qPrintable(platformLoaded(output)));
    QFile record(path(QStringLiteral("tmp/paxendo_sm_setup.exe.args")));
    QTRY_VERIFY(record.exists());
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll().split('\n').value(1), QByteArray("/AUTO"));
    QVERIFY(m_site->server().requests(listPath).isEmpty());
}

// A resume whose list the site does not give: on a display the seller sees
// why in an alert, and the log line says it too.
void tst_HovlinkDisplay::failedResumeIsShownOnTheDisplay()
{
    QVERIFY(m_site->rewriteConf(engineConf));
    m_site->server().answer(listPath, sitesim::Answer::json(R"({"list":[]})"));
    QProcess hovlink;
    hovlink.setProcessEnvironment(environment());
    hovlink.setProcessChannelMode(QProcess::MergedChannels);
    hovlink.start(builtHovlink, { resumeUrl });

    QTRY_COMPARE_WITH_TIMEOUT(viewableHovlinkWindows(), 1, 20000);
    QVERIFY(saveScreen(QStringLiteral("hovlink-resume-failed.png")));
    const QString output = QString::fromLocal8Bit(hovlink.readAll());
    QVERIFY2(output.contains(
                 QStringLiteral("[hovlink] 알림 : 업로드를 이어서 하지 못했습니다 (컨텐츠 7): "
                                "사이트에 이어서 올릴 파일이 없습니다.")),
        qPrintable(output));
    hovlink.kill();
    QVERIFY(hovlink.waitForFinished(10000));
}

void tst_HovlinkDisplay::windowlessPathsLoadNoPlatform_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("resume URL") << QStringList { resumeUrl }
                                << QStringLiteral("[resume] 업로드 재개 대상 item 목록 : (50001)");
    QTest::newRow("help") << QStringList { QStringLiteral("--help") }
                          << QStringLiteral("처리할 paxendoupload:// URL");
    QTest::newRow("usage") << QStringList()
                           << QStringLiteral("hovlink --register      스키마 등록");
    QTest::newRow("register") << QStringList { QStringLiteral("--register") }
                              << QStringLiteral("스키마 등록 완료: paxendoupload");
}

void tst_HovlinkDisplay::windowlessPathsLoadNoPlatform()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QVERIFY(m_site->rewriteConf(engineConf));
    m_site->server().answer(listPath, sitesim::Answer::json(R"({"list":["50001"]})"));

    const HovlinkOutcome outcome = runHovlink(arguments, environment());

    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(expected), qPrintable(outcome.output.right(2000)));
    QCOMPARE(platformLoaded(outcome.output), QString());
}

QTEST_MAIN(tst_HovlinkDisplay)
#include "tst_hovlinkdisplay.moc"
