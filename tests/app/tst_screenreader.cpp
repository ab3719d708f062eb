// stowline and the upload agent as a screen reader meets them: the programs
// run as processes on a display with a window manager and a desktop's
// accessibility stack (session bus, accessibility bus, registry), started
// before them with the screen reader on, and the test reads and drives them
// over AT-SPI only, with keys the registry synthesises.
#include "agent/agentclient.h"
#include "agent/agentjob.h"
#include "agent/uploadfilemodel.h"
#include "site/filefingerprint.h"
#include "tests/agent/agentfixture.h"
#include "tests/common/atspidesktop.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/tusserverfixture.h"
#include "tests/common/windowmanager.h"
#include "tests/common/xwindows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

IsolatedHome home;

const QString pushButton = QStringLiteral("push button");

bool has(quint64 states, AtSpiDesktop::State state)
{
    return states & (quint64(1) << state);
}

QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A QPushButton's name leaves out the mnemonic's ampersand.
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

class tst_ScreenReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyShownControlIsNamed_data();
    void everyShownControlIsNamed();
    void fileDialogIsKoreanFromAnyFolder();
    void agentRowIsPausedAndResumedByKeyboard();

private:
    // The shown focusable controls of the program without a name.
    QStringList unnamedControls(const AtSpiNode &application);
    // The shown control of that name (and role, unless empty).
    AtSpiNode shownControl(
        const AtSpiNode &application, const QString &name, const QString &role = QString());
    bool shows(const AtSpiNode &application, const QString &name, const QString &role = QString());
    void logInByKeyboard();
    // Presses Tab until the control has the focus (any role when role is empty).
    bool tabTo(const QString &name, const QString &role = QString());

    std::unique_ptr<AtSpiDesktop> m_desktop;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<TusServerFixture> m_tus;
    std::unique_ptr<SiteFixture> m_site;
    QTemporaryDir m_workingFolder;
    QProcess m_stowline;
    AtSpiNode m_application;
    bool m_loggedIn = false;
};

void tst_ScreenReader::initTestCase()
{
    m_desktop = std::make_unique<AtSpiDesktop>();
    QVERIFY2(m_desktop->error().isEmpty(), qPrintable(m_desktop->error()));
    // The programs started here, the agent too, find the desktop's session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_desktop->sessionBusAddress().toUtf8());
    m_windowManager = std::make_unique<WindowManager>();
    QVERIFY(m_windowManager->isReady());
    m_tus = std::make_unique<TusServerFixture>();
    QVERIFY(m_tus->isReady());
    m_site = std::make_unique<SiteFixture>(m_tus->confLines());
    QVERIFY(m_site->isReady());

    // Started from a folder that is not the program's.
    QVERIFY(m_workingFolder.isValid());
    m_stowline.setWorkingDirectory(m_workingFolder.path());
    m_stowline.setProcessChannelMode(QProcess::ForwardedChannels);
    m_stowline.start(QStringLiteral(PAXENDO_PROGRAM_DIR "/stowline"), QStringList());
    QVERIFY(m_stowline.waitForStarted(-1));
    m_application = m_desktop->waitForApplication(m_stowline.processId());
    // Keys are sent once the window has given its first control the focus.
    m_desktop->waitUntil([this] {
        return m_desktop->focused().service == m_application.service
            && shows(m_application, QStringLiteral("아이디"), QStringLiteral("text"));
    });
}

void tst_ScreenReader::cleanupTestCase()
{
    m_stowline.terminate();
    m_stowline.waitForFinished(-1);
    m_site.reset();
    m_tus.reset();
    m_windowManager.reset();
    m_desktop.reset();
}

QStringList tst_ScreenReader::unnamedControls(const AtSpiNode &application)
{
    QStringList unnamed;
    for (const AtSpiControl &control : m_desktop->showingControls(application)) {
        if (has(control.states, AtSpiDesktop::Focusable) && control.name.trimmed().isEmpty())
            unnamed.append(control.roleName + QLatin1Char(' ') + control.node.path.path());
    }
    return unnamed;
}

AtSpiNode tst_ScreenReader::shownControl(
    const AtSpiNode &application, const QString &name, const QString &role)
{
    for (const AtSpiControl &control : m_desktop->showingControls(application)) {
        if (control.name == name && (role.isEmpty() || control.roleName == role))
            return control.node;
    }
    return AtSpiNode();
}

bool tst_ScreenReader::shows(const AtSpiNode &application, const QString &name, const QString &role)
{
    return !shownControl(application, name, role).isNull();
}

bool tst_ScreenReader::tabTo(const QString &name, const QString &role)
{
    const bool reached
        = !m_desktop
               ->pressUntilFocused(AtSpiDesktop::keyTab, 200,
                   [&](const AtSpiControl &control) {
                       return control.name == name && (role.isEmpty() || control.roleName == role);
                   })
               .isNull();
    if (!reached)
        qWarning("%s not reached; passed: %s", qPrintable(name),
            qPrintable(m_desktop->visited().join(QLatin1String(", "))));
    return reached;
}

// The id, the password and Enter, reached with Tab.
void tst_ScreenReader::logInByKeyboard()
{
    if (m_loggedIn)
        return;
    QVERIFY(tabTo(QStringLiteral("아이디")));
    m_desktop->typeText(QStringLiteral("demo"));
    QVERIFY(tabTo(QStringLiteral("비밀번호")));
    m_desktop->typeText(QStringLiteral("demo1234"));
    m_desktop->pressKey(AtSpiDesktop::keyReturn);
    // Until the login page has slid away.
    m_desktop->waitUntil([this] {
        return shows(m_application, QStringLiteral("파일 업로드"), pushButton)
            && !shows(m_application, QStringLiteral("아이디"), QStringLiteral("text"));
    });
    m_loggedIn = true;
}

// Each page as the keyboard alone reaches it from the login page: the side
// menu's button by Tab, pressed with Space; a control only that page has
// shows that it came, and one of the page it left that the slide has ended
// (the menu then moves the focus off the button of the page shown).
void tst_ScreenReader::everyShownControlIsNamed_data()
{
    QTest::addColumn<QString>("sideButton");
    QTest::addColumn<QString>("pageControl");
    QTest::addColumn<QString>("leftControl");
    QTest::newRow("login") << QString() << QStringLiteral("아이디") << QString();
    QTest::newRow("set-up") << QStringLiteral("컨텐츠 기본 설정") << QStringLiteral("제목 머리말")
                            << QStringLiteral("파일 업로드");
    QTest::newRow("work") << QStringLiteral("컨텐츠 등록") << QStringLiteral("파일 업로드")
                          << QStringLiteral("제목 머리말");
}

void tst_ScreenReader::everyShownControlIsNamed()
{
    QFETCH(QString, sideButton);
    QFETCH(QString, pageControl);
    QFETCH(QString, leftControl);
    if (!sideButton.isEmpty()) {
        logInByKeyboard();
        QVERIFY(m_loggedIn);
        QVERIFY(tabTo(sideButton, pushButton));
        m_desktop->pressKey(AtSpiDesktop::keySpace);
    }
    m_desktop->waitUntil([&] {
        return shows(m_application, pageControl)
            && (leftControl.isEmpty() || !shows(m_application, leftControl));
    });
    const QStringList unnamed = unnamedControls(m_application);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
}

// The program runs from a folder without its translations: Qt's own file
// dialog still reads in Korean.
void tst_ScreenReader::fileDialogIsKoreanFromAnyFolder()
{
    QTranslator korean;
    QVERIFY(korean.load(QStringLiteral(PAXENDO_PROGRAM_DIR "/translations/qt_ko.qm")));
    const QString cancel = korean.translate("QPlatformTheme", "Cancel");
    const QString open = withoutMnemonic(korean.translate("QFileDialog", "&Open"));
    const QString lookIn = korean.translate("QFileDialog", "Look in:");
    QVERIFY(!cancel.isEmpty() && !open.isEmpty() && !lookIn.isEmpty());

    logInByKeyboard();
    QVERIFY(m_loggedIn);
    const AtSpiNode fileButton
        = shownControl(m_application, QStringLiteral("파일 업로드"), pushButton);
    QVERIFY(!fileButton.isNull());
    m_desktop->startAction(fileButton);
    // The dialog's title is the program's own text; its buttons are Qt's.
    const QString title = QStringLiteral("파일을 선택해주세요");
    m_desktop->waitUntil([&] { return shows(m_application, title); });
    QStringList names;
    for (const AtSpiControl &control : m_desktop->showingControls(m_application))
        names.append(control.name);
    for (const QString &korean : { cancel, open, lookIn })
        QVERIFY2(names.contains(korean), qPrintable(korean));
    for (const char *english : { "Cancel", "Open", "Look in:" })
        QVERIFY2(!names.contains(QLatin1String(english)), english);

    m_desktop->pressKey(AtSpiDesktop::keyEscape);
    m_desktop->waitUntil([&] { return !shows(m_application, title); });
}

// A file under way in the agent's window: the table reached by Tab, the row
// paused and resumed with Space, and its state read aloud from the cell.
void tst_ScreenReader::agentRowIsPausedAndResumedByKeyboard()
{
    // The agent's window alone takes the keys.
    m_stowline.terminate();
    QVERIFY(m_stowline.waitForFinished(-1));

    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString path = files.filePath(QStringLiteral("long.bin"));
    const qint64 size = 8 * 1024 * 1024;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(int(size), 'x')) == size);
    }
    const QString entry = QStringList { backslashed(files.path()), QString::number(size),
        backslashed(path), fileFingerprint(path) }
                              .join(QStringLiteral("||"));
    const QJsonObject lookup { { QStringLiteral("error"), QString() },
        { QStringLiteral("files"),
            QJsonArray { QJsonObject { { QStringLiteral("idx"), QStringLiteral("1") },
                { QStringLiteral("entry"), entry } } } } };
    m_site->server().answer(
        "/module/upload_files.php", sitesim::Answer::json(QJsonDocument(lookup).toJson()));
    // Slow enough that the file is still under way after the keys.
    QSettings(QDir::home().filePath(QStringLiteral(".config/Paxendo/zezar_ivoduv.conf")),
        QSettings::IniFormat)
        .setValue(QStringLiteral("upload_bandwidth_kib"), 64);

    AgentFixture agent;
    QVERIFY(agent.start(AgentFixture::Display::Inherited));
    QString reason;
    AgentJob job;
    job.user = QStringLiteral("demo");
    job.key = QStringLiteral("0123456789abcdef0123");
    job.items = QStringList { QStringLiteral("1") };
    QVERIFY2(AgentClient::submit(job, 60000, reason), qPrintable(reason));
    const AtSpiNode application = m_desktop->waitForApplication(agent.processId());
    const QString tableName = QStringLiteral("업로드 파일 목록");
    AtSpiNode table;
    m_desktop->waitUntil([&] {
        table = shownControl(application, tableName, QStringLiteral("table"));
        return !table.isNull();
    });
    const auto stateCell = [&] {
        return m_desktop->name(m_desktop->cellAt(table, 0, UploadFileModel::StateColumn));
    };
    m_desktop->waitUntil([&] { return stateCell() == QStringLiteral("전송 중"); });
    // The seller brings the window to the front (a window manager gives no
    // focus to a window that opens by itself).
    const quint32 window = XWindows::windowOfProcess(agent.processId());
    QVERIFY(window);
    XWindows::sendToWindowManager(window, "_NET_ACTIVE_WINDOW", 2);
    m_desktop->waitUntil([&] { return XWindows::activeWindow() == window; });

    QVERIFY(!m_desktop
                 ->pressUntilFocused(AtSpiDesktop::keyTab, 20,
                     [&](const AtSpiControl &control) {
                         return control.name == tableName
                             || control.roleName == QLatin1String("cell");
                     })
                 .isNull());
    m_desktop->pressKey(AtSpiDesktop::keyHome);
    m_desktop->pressKey(AtSpiDesktop::keySpace);
    m_desktop->waitUntil([&] { return stateCell() == QStringLiteral("일시정지"); });
    QCOMPARE(agent.state(QStringLiteral("long.bin")), QStringLiteral("paused"));
    m_desktop->pressKey(AtSpiDesktop::keySpace);
    m_desktop->waitUntil([&] { return stateCell() == QStringLiteral("전송 중"); });
    QCOMPARE(agent.state(QStringLiteral("long.bin")), QStringLiteral("sending"));
    agent.kill();
    AgentFixture::clearData();
}

QTEST_GUILESS_MAIN(tst_ScreenReader)
#include "tst_screenreader.moc"
