#include "app/startup.h"
#include "data/settingskeys.h"
#include "shell/mainwindow.h"
#include "site/wwpaxendocontrol.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/browserstandin.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginesandbox.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <xcb/xcb.h>

// Built before main, and so before QTEST_MAIN creates the application. Objects of one source file
// are destroyed in reverse order, so home outlives sandbox.
IsolatedHome home;
WebEngineSandbox sandbox;

// Notes every main window that comes on the screen and, when asked to, ends
// the event loop with a given code once one has.
class MainWindowWatch : public QObject {
    Q_OBJECT

public:
    explicit MainWindowWatch(int exitCode = 0)
        : m_exitCode(exitCode)
    {
        // A filter on the application object sees the events of every object in its thread, so the
        // window need not be known beforehand.
        qApp->installEventFilter(this);
    }

    int shown = 0;

protected:
    // Counts Show events, not distinct windows: one window hidden and shown again counts twice.
    // Returning false lets the event go on to its window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<mainwindow *>(watched)) {
            ++shown;
            // Copied so that the lambda holds the number itself and does not reach back into the
            // watch when the timer fires.
            const int code = m_exitCode;
            // Shown before the event loop runs; end it from inside.
            QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
        }
        return false;
    }

private:
    int m_exitCode;
};

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void missingEngineSendsUserToManualSetup();
    void installedEngineLetsStartUpGoOn();
    void withoutEngineNoMainWindowIsMade();
    void exitCodeIsThatOfTheEventLoop();
    void koreanQtTranslationIsDeployed();
    void windowsNameTheProgram();
};

void tst_Startup::initTestCase()
{
    initSettingsStore();
    // Before any window, as stowline's main does.
    Startup::identifyDesktopApplication();
}

// The desktop matches a window to its launcher by the window class and the
// desktop file name; screen readers name the application.
void tst_Startup::windowsNameTheProgram()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A second connection can read the property because window ids are valid across the whole X
    // server.
    xcb_connection_t *display = xcb_connect(nullptr, nullptr);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(display,
        xcb_get_property(
            display, 0, xcb_window_t(window.winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr);
    QVERIFY(reply);
    // WM_CLASS is two strings, instance then class, each ended by a zero byte: "a\0b\0" splits
    // into "a", "b" and an empty rest, so index 1 is the class. The bytes are copied here, before
    // the reply is freed.
    const QList<QByteArray> names
        = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply))
              .split('\0');
    free(reply);
    xcb_disconnect(display);
    QCOMPARE(names.value(1), QByteArray("stowline"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("com.paxendo.stowline"));
    QCOMPARE(QAccessible::queryAccessibleInterface(qApp)->text(QAccessible::Name),
        QStringLiteral("Paxendo Razev Uploader"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("zezar_ivoduv"));
}

void tst_Startup::missingEngineSendsUserToManualSetup()
{
    QTemporaryDir noEngines;
    SiteFixture site("[engine]\nfolder=" + noEngines.path().toUtf8() + "\n");
    QVERIFY(site.isReady());
    BrowserStandIn browser;
    // The handler is process-wide and calls the slot by name, so it is taken off again once the
    // call under test is over.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    AlertCatcher alerts;

    wwPaxendoControl control;
    QVERIFY(!Startup::ensureUploadEngine(control));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    // The whole list is compared, so a second alert would fail the test too.
    QCOMPARE(alerts.texts(),
        QStringList {
            "Paxendo 업로드 클라이언트가 설치되지 않았습니다. 설치후 다시 실행 해주세요." });
    QCOMPARE(browser.opened,
        QList<QUrl> { QUrl(site.server().httpBase() + "/app/paxendo/setup/setup_manual.exe") });
}

void tst_Startup::installedEngineLetsStartUpGoOn()
{
    SiteFixture site("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n");
    QVERIFY(site.isReady());
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    AlertCatcher alerts;

    wwPaxendoControl control;
    QVERIFY(Startup::ensureUploadEngine(control));
    // Once created, the engine is not looked for again.
    QVERIFY(Startup::ensureUploadEngine(control));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QVERIFY(alerts.texts().isEmpty());
    QVERIFY(browser.opened.isEmpty());
}

void tst_Startup::withoutEngineNoMainWindowIsMade()
{
    QTemporaryDir noEngines;
    SiteFixture site("[engine]\nfolder=" + noEngines.path().toUtf8() + "\n");
    QVERIFY(site.isReady());
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    AlertCatcher alerts;
    MainWindowWatch watch;
    QSettings settings;

    // A watch that saw a window would also end the loop with 0, so only the count below proves
    // that none came.
    QCOMPARE(Startup::runWindowed(settings), 0);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(watch.shown, 0);
    QCOMPARE(alerts.texts(),
        QStringList {
            "Paxendo 업로드 클라이언트가 설치되지 않았습니다. 설치후 다시 실행 해주세요." });
    QCOMPARE(browser.opened,
        QList<QUrl> { QUrl(site.server().httpBase() + "/app/paxendo/setup/setup_manual.exe") });
    // The version check ran before the engine was looked for.
    QCOMPARE(site.server().requests("/app/paxendo/nupload/version.json").size(), 1);
}

void tst_Startup::exitCodeIsThatOfTheEventLoop()
{
    SiteFixture site("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n");
    QVERIFY(site.isReady());
    // 7 cannot be mistaken for an ordinary end with 0: the window's Show event queues exit(7), and
    // runWindowed has to hand that on.
    MainWindowWatch watch(7);
    QSettings settings;

    QCOMPARE(Startup::runWindowed(settings), 7);
    QCOMPARE(watch.shown, 1);
    // The application style sheet was put together before the window.
    QVERIFY(qApp->styleSheet().contains(QLatin1String("#stackBody")));
}

// qt_ko.qm only names the catalogues of the modules; all must lie beside it.
void tst_Startup::koreanQtTranslationIsDeployed()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(PAXENDO_PROGRAM_DIR "/translations/qt_ko.qm")));
    // A missing entry gives an empty string here, not the source text, so an absent module
    // catalogue fails the comparison.
    QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
