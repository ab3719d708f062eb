/*
 * Runs the real main window against a simulated site and checks its title bar, window states, two
 * slide stacks, login and logout, links handed to the browser, and the question asked on closing.
 * One window lives through all the functions, so their order matters: the first needs pages that
 * were never shown, and the last row of the last one closes the window. Slides are animated, so
 * slideTo() and logIn() wait for their end before anything is read. Addresses passed to
 * QDesktopServices land in m_browser, whose list init() empties before each function.
 */
#include "compose/defaultsetupview.h"
#include "compose/uploadview.h"
#include "data/settingskeys.h"
#include "frame/customalertdialog.h"
#include "shell/mainwindow.h"
#include "shell/mywebenginepage.h"
#include "shell/slidingstackedwidget.h"
#include "tests/common/browserstandin.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginesandbox.h"
#include "tests/common/windowmanager.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

// Objects at namespace scope are constructed in the order they are defined here and destroyed in
// reverse, so the home is there for the whole life of the sandbox.
IsolatedHome home;
WebEngineSandbox sandbox;

// One window and one site for the whole case; each function starts on the
// login page with the upload view current.
class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // First: it needs the pages never shown before.
    void webViewsComeWithTheFirstShowOfTheirPage();
    void formAndTitle();
    void maximizeButtonFollowsWindowState();
    void contentsMarginsFollowWindowState();
    void headerAndMenuFollowSlides();
    void loginAndLogout();
    void helpAndLogoOpenTheBrowser();
    void bannerLinksOpenTheBrowser();
    void bannerTextStaysClearOfItsLinks();
    void closeAsksFirst_data();
    void closeAsksFirst();

private:
    // Searches all descendants of the window by object name and type. The result is null when
    // either does not match, and most callers use it unchecked, so the names must agree with those
    // in the window's form.
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    // Index 0 of this stack is the login page and index 1 the work page; in stackBody, 0 is the
    // upload view and 1 the set-up view.
    SlidingStackedWidget *pager() const { return child<SlidingStackedWidget>("mainViewPager"); }
    SlidingStackedWidget *stackBody() const { return child<SlidingStackedWidget>("stackBody"); }
    void slideTo(SlidingStackedWidget *stack, int index);
    void logIn();

    // Declared before the window, so the site is destroyed after it.
    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<mainwindow> m_window;
    // Borrowed from the window's widget tree; not valid once cleanupTestCase() has reset m_window.
    DefaultSetupView *m_setupView = nullptr;
    BrowserStandIn m_browser;
};

// The window is built last, when settings store, site and URL handlers are in place. If a check
// fails here, Qt Test runs none of the test functions, so they can rely on m_window being set.
void tst_MainWindow::initTestCase()
{
    initSettingsStore();
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    // Both schemes are needed: help and logo open https addresses, the banner's links http ones.
    for (const QString &scheme : { QStringLiteral("http"), QStringLiteral("https") })
        QDesktopServices::setUrlHandler(scheme, &m_browser, "open");
    m_window = std::make_unique<mainwindow>();
    m_setupView = qobject_cast<DefaultSetupView *>(stackBody()->widget(1));
    QVERIFY(m_setupView);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Behind the painted login page only the web views of the work page's first
// view and of the side menu are made; the set-up view's wait for its show.
void tst_MainWindow::webViewsComeWithTheFirstShowOfTheirPage()
{
    // The names are sorted because findChildren() returns them in tree order, which depends on
    // when each view was made.
    const auto webViews = [this] {
        QStringList names;
        for (const QWebEngineView *view : m_window->findChildren<QWebEngineView *>())
            names.append(view->objectName());
        names.sort();
        return names;
    };
    // Only this first comparison retries, as the two views may be made some time after the window
    // is exposed. The later ones follow a finished slide and must hold at once.
    QTRY_COMPARE(webViews(), QStringList({ "bannerWebview", "contentEditor" }));
    slideTo(pager(), 1);
    QCOMPARE(webViews(), QStringList({ "bannerWebview", "contentEditor" }));
    slideTo(stackBody(), 1);
    QCOMPARE(webViews(),
        QStringList({ "bannerWebview", "contentEditor", "webEngineBottomContentBodySetup",
            "webEngineTopContentBodySetup" }));
}

// Also runs before each data row. The index tests matter because slideTo() waits for exactly one
// finished animation and so is called only for a real change of page. After loginAndLogout(), for
// instance, both stacks stand at 1 and both are slid back.
void tst_MainWindow::init()
{
    m_browser.opened.clear();
    m_window->showNormal();
    // The window manager carries out the change, so the new state arrives through events.
    QTRY_VERIFY(m_window->windowState() == Qt::WindowNoState);
    if (stackBody()->currentIndex() != 0)
        slideTo(stackBody(), 0);
    if (pager()->currentIndex() != 0)
        slideTo(pager(), 0);
}

void tst_MainWindow::cleanupTestCase()
{
    // The window goes first, while the handlers are still set, so an address opened during its
    // destruction would still reach m_browser.
    m_window.reset();
    for (const QString &scheme : { QStringLiteral("http"), QStringLiteral("https") })
        QDesktopServices::unsetUrlHandler(scheme);
}

// Moves a stack and returns when the slide has ended. A failed check leaves only this helper: the
// failure is recorded, but the calling function runs on.
void tst_MainWindow::slideTo(SlidingStackedWidget *stack, int index)
{
    QSignalSpy finished(stack, &SlidingStackedWidget::animationFinished);
    stack->slideInIdx(index);
    QTRY_COMPARE(finished.count(), 1);
}

// Expects the login page to be current. It logs in with an account the simulated site accepts and
// returns once the work page has slid in; the view current in stackBody is left as it was.
void tst_MainWindow::logIn()
{
    child<QLineEdit>("userIdEdit")->setText(QStringLiteral("demo"));
    child<QLineEdit>("userPasswordEdit")->setText(QStringLiteral("demo1234"));
    // Made before the click, because the login may be carried out inside click() and the slide
    // started there.
    QSignalSpy finished(pager(), &SlidingStackedWidget::animationFinished);
    child<QPushButton>("buttonLogin")->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(pager()->currentIndex(), 1);
}

void tst_MainWindow::formAndTitle()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Paxendo Razev Uploader"));
    QCOMPARE(child<QLabel>("titleLabel")->text(), QStringLiteral("Paxendo Razev Uploader"));
    QCOMPARE(pager()->widget(0)->objectName(), QStringLiteral("loginWindow"));
    QCOMPARE(pager()->widget(1)->objectName(), QStringLiteral("workWindow"));
    QCOMPARE(stackBody()->widget(0)->objectName(), QStringLiteral("uploadView"));
    QVERIFY(qobject_cast<UploadView *>(stackBody()->widget(0)));
    QCOMPARE(stackBody()->widget(1)->objectName(), QStringLiteral("defaultSetupView"));
    // The window starts at its minimum height, so it can only be made narrower, by 1714 - 1600 =
    // 114 pixels.
    QCOMPARE(m_window->minimumSize(), QSize(1600, 937));
    QCOMPARE(m_window->size(), QSize(1714, 937));
    QCOMPARE(m_window->menuWidget()->objectName(), QStringLiteral("TitleBar"));
    QCOMPARE(child<QWidget>("seenHeader")->height(), 56);
    // The second tooltip is the one for a normal window, the state init() has ensured.
    const char *const toolTips[][2] = {
        { "minimizeButton", "최소화" },
        { "maximizeButton", "최대화" },
        { "closeButton", "close" },
    };
    for (const auto &button : toolTips)
        QCOMPARE(child<QPushButton>(button[0])->toolTip(), QString::fromUtf8(button[1]));
}

// Follows the button through maximise, restore and maximise again. The check mark and both texts
// must come from the window's actual state, not from the click, or the last part would fail. The
// window is left maximised; init() restores it.
void tst_MainWindow::maximizeButtonFollowsWindowState()
{
    auto *maximize = child<QPushButton>("maximizeButton");
    QSignalSpy changed(m_window.get(), &mainwindow::windowStateChanged);
    maximize->click();
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_VERIFY(maximize->isChecked());
    QCOMPARE(maximize->toolTip(), QStringLiteral("이전 크기로 복원"));
    QCOMPARE(maximize->accessibleName(), QStringLiteral("이전 크기로 복원"));
    // At least one, since the number of state events on the way to maximised is not fixed.
    QVERIFY(changed.count() >= 1);

    maximize->click();
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_VERIFY(!maximize->isChecked());
    QCOMPARE(maximize->toolTip(), QStringLiteral("최대화"));
    QCOMPARE(maximize->accessibleName(), QStringLiteral("최대화"));

    // A change from elsewhere than the button (the window manager, the keyboard).
    m_window->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(maximize->isChecked());
    QCOMPARE(maximize->toolTip(), QStringLiteral("이전 크기로 복원"));
    QCOMPARE(maximize->accessibleName(), QStringLiteral("이전 크기로 복원"));
}

void tst_MainWindow::contentsMarginsFollowWindowState()
{
    // The border of a frameless window on this platform is one pixel.
    QCOMPARE(m_window->contentsMargins(), QMargins(1, 1, 1, 1));
    // A maximised window gives up its border, so the contents reach the edge; the border must come
    // back with the normal state.
    m_window->showMaximized();
    QTRY_COMPARE(m_window->contentsMargins(), QMargins(0, 0, 0, 0));
    m_window->showNormal();
    QTRY_COMPARE(m_window->contentsMargins(), QMargins(1, 1, 1, 1));
    m_window->showMinimized();
    QTRY_VERIFY(m_window->isMinimized());
    // Minimised from normal, the window keeps the border: only the maximised state removes it.
    QCOMPARE(m_window->contentsMargins(), QMargins(1, 1, 1, 1));
}

// The menu button of the current view is disabled and the other enabled, so the user can only ask
// for a view that is not showing.
void tst_MainWindow::headerAndMenuFollowSlides()
{
    logIn();
    auto *header = child<QLabel>("headerLabel");
    auto *uploadButton = child<QPushButton>("sideTapButtonUpload");
    auto *setupButton = child<QPushButton>("sideTapButtonUploadDefaultSetup");
    QCOMPARE(header->text(), QStringLiteral("컨텐츠 등록"));
    QVERIFY(!uploadButton->isEnabled());
    QVERIFY(setupButton->isEnabled());
    // Counts arrivals at the set-up view: one after sliding in, and still one after sliding out.
    QSignalSpy visible(m_setupView, &DefaultSetupView::fireVisible);
    QSignalSpy finished(stackBody(), &SlidingStackedWidget::animationFinished);

    setupButton->click();
    // Until the slide has ended, header and menu show the page that leaves.
    QCOMPARE(header->text(), QStringLiteral("컨텐츠 등록"));
    QVERIFY(setupButton->isEnabled());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(stackBody()->currentIndex(), 1);
    QCOMPARE(header->text(), QStringLiteral("컨텐츠 기본 설정"));
    QVERIFY(!setupButton->isEnabled());
    QVERIFY(uploadButton->isEnabled());
    QCOMPARE(visible.count(), 1);

    uploadButton->click();
    // The same spy covers both slides, so the count is cumulative.
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(stackBody()->currentIndex(), 0);
    QCOMPARE(header->text(), QStringLiteral("컨텐츠 등록"));
    QVERIFY(!uploadButton->isEnabled());
    QVERIFY(setupButton->isEnabled());
    QCOMPARE(visible.count(), 1);
}

void tst_MainWindow::loginAndLogout()
{
    logIn();
    // This is the seller's name, not the id "demo" that was typed.
    QCOMPARE(child<QLabel>("userIdLabel")->text(), QStringLiteral("데모 판매자"));
    // Leaves the upload view, so that the return after the second login can be told from a reset
    // to index 0.
    slideTo(stackBody(), 1);

    QSignalSpy finished(pager(), &SlidingStackedWidget::animationFinished);
    child<QPushButton>("logoutBtn")->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(pager()->currentIndex(), 0);

    // Logging in again returns to the work view that was current.
    logIn();
    QCOMPARE(stackBody()->currentIndex(), 1);
    QCOMPARE(child<QLabel>("headerLabel")->text(), QStringLiteral("컨텐츠 기본 설정"));
}

void tst_MainWindow::helpAndLogoOpenTheBrowser()
{
    logIn();
    QSignalSpy finished(stackBody(), &SlidingStackedWidget::animationFinished);
    child<QPushButton>("sideTapButtonHelp")->click();
    child<QPushButton>("logoButton")->click();
    QCOMPARE(m_browser.opened,
        QList<QUrl>({ QUrl(m_site->server().httpsBase() + "/contents/help_upload.html"),
            QUrl(m_site->server().httpsBase() + "/") }));
    QVERIFY(!child<QPushButton>("sideTapButtonUpload")->isEnabled());
    QVERIFY(child<QPushButton>("sideTapButtonUploadDefaultSetup")->isEnabled());
    QCOMPARE(stackBody()->currentIndex(), 0);
    // A slide just begun would not have reported its end yet, so the count of finished slides
    // alone would miss it; a running animation object inside the stack gives it away.
    QVERIFY(stackBody()->findChildren<QAbstractAnimation *>().isEmpty());
    QCOMPARE(finished.count(), 0);
}

void tst_MainWindow::bannerLinksOpenTheBrowser()
{
    // The banner is made when the work page is first shown.
    slideTo(pager(), 1);
    auto *banner = child<QWidget>("bannerWebview")->findChild<MyWebenginePage *>();
    QVERIFY(banner);
    // The requested address is known as soon as loading is asked for, so the page need not have
    // finished.
    QCOMPARE(
        banner->requestedUrl(), QUrl(m_site->server().httpBase() + "/contents/seller_banner.html"));
    const QUrl advert(m_site->server().httpBase() + "/advert.html");
    // Emitted by hand in place of a real click, to check only the window's link from this signal
    // to the browser. It takes effect within the emit, so the list is compared at once.
    emit banner->newPageUrlChanged(advert);
    QCOMPARE(m_browser.opened, QList<QUrl> { advert });
}

// The banner's text ends above its two links, in the fonts the view draws
// it with: the room left between them, in CSS pixels, is not negative.
void tst_MainWindow::bannerTextStaysClearOfItsLinks()
{
    auto *banner = child<QWidget>("bannerWebview")->findChild<MyWebenginePage *>();
    QVERIFY(banner);
    // Answers of earlier asks may arrive after the test has moved on.
    const auto room = std::make_shared<QVariant>();
    // Scripts answer asynchronously, so each poll sends a new one and reports whether an earlier
    // answer has arrived. Null means that the fonts are still loading or the links are missing,
    // and polling goes on.
    const auto measure = [&] {
        banner->runJavaScript(
            QStringLiteral("document.fonts.status === 'loaded' && document.querySelector('.links')"
                           " ? document.querySelector('.links').getBoundingClientRect().top"
                           " - document.querySelector('p').getBoundingClientRect().bottom"
                           " : null"),
            [room](const QVariant &result) { *room = result; });
        return room->isValid() && !room->isNull();
    };
    QTRY_VERIFY(measure());
    // For example, links starting at 120 below a paragraph ending at 112 leave 8 and pass; a
    // paragraph ending at 124 gives -4 and fails.
    QVERIFY2(room->toDouble() >= 0, qPrintable(room->toString()));
}

void tst_MainWindow::closeAsksFirst_data()
{
    // Holds the object name of the dialog button to press. The row that closes the shared window
    // comes last.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("cancelled") << "negativeButton" << false;
    QTest::newRow("confirmed") << "positiveButton" << true;
}

// The click on the close button returns only after the dialog has been answered, so the answer has
// to come from a timer that fires while the dialog is open.
void tst_MainWindow::closeAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<CustomAlertDialog *>(QApplication::activeModalWidget());
        // Ticks before the dialog is up and exposed do nothing; the order of the tests guards
        // against null pointers.
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        // The texts are copied before the click, which ends the dialog. If no dialog ever came,
        // the list would stay empty and the comparison below would fail.
        seen = QStringList { dialog->findChild<QLabel *>(QStringLiteral("alertLabel"))->text(),
            dialog->findChild<QPushButton *>(QStringLiteral("positiveButton"))->text(),
            dialog->findChild<QPushButton *>(QStringLiteral("negativeButton"))->text() };
        dialog->findChild<QPushButton *>(answer)->click();
    });
    poll.start(10);

    child<QPushButton>("closeButton")->click();

    QCOMPARE(seen, QStringList({ "프로그램을 종료하시겠습니까?", "종료", "취소" }));
    QCOMPARE(m_window->isVisible(), !closed);
}

// openbox must run before the application connects to the display.
int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the application has left the display.
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    QApplication app(argc, argv);
    tst_MainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
