// What a screen reader reads of the main window: Qt's accessibility tree,
// which the AT-SPI bridge hands over as it is. On the login, work and
// set-up pages no control that takes focus is without a name or without a
// visible focus, Tab and Shift+Tab go round every such control and never
// into the side menu's banner, and the set-up page is reached from the
// login page by the keyboard alone.
#include "agent/uploadprogresswindow.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"
#include "compose/uploadview.h"
#include "editor/imageuploaddialog.h"
#include "editor/postersearchdialog.h"
#include "frame/customalertdialog.h"
#include "shell/mainwindow.h"
#include "shell/slidingstackedwidget.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/shownmainwindow.h"
#include "tests/common/webenginesandbox.h"
#include "tests/compose/testfiles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

namespace {

// The focusable, visible controls below the interface that have no name.
void collectUnnamed(QAccessibleInterface *node, QStringList &unnamed, int depth = 0)
{
    if (!node || depth > 64)
        return;
    const QAccessible::State state = node->state();
    if (state.focusable && !state.invisible && node->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject *object = node->object();
        unnamed.append(QStringLiteral("%1 %2").arg(
            object ? QLatin1String(object->metaObject()->className()) : QLatin1String("?"),
            object ? object->objectName() : QString()));
    }
    // Inside a web view lies the site's page, whose nodes are the page's
    // own, not the program's controls (a view made after accessibility came
    // on exposes them, one made before does not).
    if (qobject_cast<const QWebEngineView *>(node->object()))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, depth + 1);
}

// The web view whose page the widget is: the view's focus proxy.
QWebEngineView *pageViewOf(QWidget *widget)
{
    auto *view = widget ? qobject_cast<QWebEngineView *>(widget->parentWidget()) : nullptr;
    return view && view->focusProxy() == widget ? view : nullptr;
}

// What the script gives back as text ("?" when the page does not answer).
QString evaluated(QWebEnginePage *page, const QString &script)
{
    const auto answer = std::make_shared<QString>();
    const auto done = std::make_shared<bool>(false);
    page->runJavaScript(script, [answer, done](const QVariant &value) {
        *answer = value.toString();
        *done = true;
    });
    return QTest::qWaitFor([done] { return *done; }, 20000) ? *answer : QStringLiteral("?");
}

// The element that has the focus inside the page ("" for none but the page
// itself).
QString focusedElement(QWebEnginePage *page)
{
    return evaluated(page,
        QStringLiteral("(function () { const e = document.activeElement;"
                       " return !e || e === document.body ? '' : e.outerHTML.slice(0, 160); })()"));
}

// Where the keyboard focus is: the widget and, inside a web page, the element.
struct FocusPlace {
    QWidget *widget = nullptr;
    QString element;
    bool operator==(const FocusPlace &other) const
    {
        return widget == other.widget && element == other.element;
    }
    bool operator!=(const FocusPlace &other) const { return !(*this == other); }
};

FocusPlace focusPlace()
{
    FocusPlace place;
    place.widget = QApplication::focusWidget();
    if (QWebEngineView *view = pageViewOf(place.widget))
        place.element = focusedElement(view->page());
    return place;
}

// A page entered by Tab moves its focus to its first (or last) control on
// its own, a little later: until then the focus has not settled.
bool hasSettled(const FocusPlace &place)
{
    return !pageViewOf(place.widget) || !place.element.isEmpty();
}

// The shown controls that Tab should reach, each as the widget that takes
// the focus for it (not one that hands it to a proxy).
QList<QWidget *> tabStopsOf(QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->focusProxy() && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->visibleRegion().isEmpty())
            stops.append(widget);
    }
    return stops;
}

QString nameOf(const QWidget *widget)
{
    return widget ? QStringLiteral("%1 %2").arg(
               QLatin1String(widget->metaObject()->className()), widget->objectName())
                  : QStringLiteral("(none)");
}

} // namespace

class tst_AccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginPage();
    void setupPageByKeyboardAlone();
    void workPage();
    void setupPage();
    void otherWindows_data();
    void otherWindows();

private:
    template <typename T> T *child(const char *name) const { return m_shown.child<T>(name); }
    void checkNames(QWidget *window);
    void checkFocusShows(QWidget *window);
    void checkTabCycle(QWidget *window);
    // The widgets the focus stops at in one round of Tab (or Shift+Tab) from
    // the current focus, in order; a web page's own stops count once.
    QList<QWidget *> tabRound(Qt::KeyboardModifiers modifiers);
    void pressKey(Qt::Key key);

    // The window of the kind, shown; the agent's over a queue of its own.
    std::unique_ptr<QWidget> makeWindow(const QString &kind);

    ShownMainWindow m_shown;
    mainwindow *m_window = nullptr;
    QTemporaryDir m_agentFolder;
    std::unique_ptr<UploadQueue> m_agentQueue;
    std::unique_ptr<UploadScheduler> m_agentScheduler;
};

void tst_AccessibleNames::initTestCase()
{
    QVERIFY(m_shown.show());
    m_window = m_shown.window();
    QApplication::setActiveWindow(m_window);
    QTRY_VERIFY(m_window->isActiveWindow());
}

void tst_AccessibleNames::cleanupTestCase()
{
    m_shown.close();
    m_window = nullptr;
}

void tst_AccessibleNames::checkNames(QWidget *window)
{
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
}

// Every shown control that Tab reaches looks different with the focus: a
// grab without it and one with it differ. A web view's page draws its focus
// itself (the caret, a link's ring) and is left out.
void tst_AccessibleNames::checkFocusShows(QWidget *window)
{
    QStringList unmarked;
    for (QWidget *widget : tabStopsOf(window)) {
        if (pageViewOf(widget))
            continue;
        window->setFocus(Qt::OtherFocusReason);
        const QImage without = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        if (widget->grab().toImage() == without)
            unmarked.append(nameOf(widget));
    }
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1String(", "))));
}

QList<QWidget *> tst_AccessibleNames::tabRound(Qt::KeyboardModifiers modifiers)
{
    QList<QWidget *> round;
    const FocusPlace start = focusPlace();
    FocusPlace place = start;
    for (int i = 0; i < 400; ++i) {
        const FocusPlace before = place;
        QTest::keyClick(before.widget, Qt::Key_Tab, modifiers);
        // Each press moves the focus; a page answers on its own time.
        if (!QTest::qWaitFor(
                [&] {
                    place = focusPlace();
                    return place != before && hasSettled(place);
                },
                20000))
            return round << nullptr;
        if (round.isEmpty() || round.last() != place.widget)
            round.append(place.widget);
        if (place == start)
            return round;
    }
    return round << nullptr;
}

// From the first control, Tab goes round every shown control and back to
// it, Shift+Tab the same round the other way; none is in the banner, whose
// page a screen reader does not read.
void tst_AccessibleNames::checkTabCycle(QWidget *window)
{
    window->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    QTRY_VERIFY(hasSettled(focusPlace()));
    QWidget *first = QApplication::focusWidget();
    QVERIFY(first && first->window() == window);
    // A window of one control (a notice's button) keeps it.
    if (tabStopsOf(window).size() == 1) {
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        return;
    }

    const QList<QWidget *> forward = tabRound(Qt::NoModifier);
    QVERIFY2(!forward.contains(nullptr), "Tab lost the focus or never came back");
    QCOMPARE(forward.last(), first);
    QStringList missed;
    for (QWidget *stop : tabStopsOf(window))
        if (!forward.contains(stop))
            missed.append(nameOf(stop));
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1String(", "))));
    const auto *banner = window->findChild<QWidget *>(QStringLiteral("bannerWebview"));
    for (QWidget *stop : forward)
        QVERIFY2(!banner || !banner->isAncestorOf(stop), qPrintable(nameOf(stop)));

    QList<QWidget *> backward = tabRound(Qt::ShiftModifier);
    QVERIFY2(!backward.contains(nullptr), "Shift+Tab lost the focus or never came back");
    std::reverse(backward.begin(), backward.end() - 1);
    QCOMPARE(backward, forward);
}

void tst_AccessibleNames::pressKey(Qt::Key key)
{
    // Before anything has the focus, the window takes the key.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_window, key);
}

void tst_AccessibleNames::loginPage()
{
    checkNames(m_window);
    checkFocusShows(m_window);
    checkTabCycle(m_window);
}

// Tab to the id field, type, tab to the password, type, Enter; then Tab
// through the work page to the side menu's set-up button and press Space.
void tst_AccessibleNames::setupPageByKeyboardAlone()
{
    auto *id = child<QLineEdit>("userIdEdit");
    for (int i = 0; i < 20 && QApplication::focusWidget() != id; ++i)
        pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), id);
    QTest::keyClicks(id, QStringLiteral("demo"));
    pressKey(Qt::Key_Tab);
    auto *password = child<QLineEdit>("userPasswordEdit");
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::keyClicks(password, QStringLiteral("demo1234"));
    QSignalSpy loggedIn(
        child<SlidingStackedWidget>("mainViewPager"), &SlidingStackedWidget::animationFinished);
    pressKey(Qt::Key_Return);
    QTRY_COMPARE(loggedIn.count(), 1);

    auto *setupButton = child<QAbstractButton>("sideTapButtonUploadDefaultSetup");
    QVERIFY(setupButton);
    for (int i = 0; i < 200 && QApplication::focusWidget() != setupButton; ++i)
        pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), setupButton);
    QSignalSpy slid(
        child<SlidingStackedWidget>("stackBody"), &SlidingStackedWidget::animationFinished);
    pressKey(Qt::Key_Space);
    QTRY_COMPARE(slid.count(), 1);
    QCOMPARE(child<SlidingStackedWidget>("stackBody")->currentIndex(), 1);
}

void tst_AccessibleNames::workPage()
{
    QSignalSpy slid(
        child<SlidingStackedWidget>("stackBody"), &SlidingStackedWidget::animationFinished);
    child<SlidingStackedWidget>("stackBody")->slideInIdx(0);
    QTRY_COMPARE(slid.count(), 1);
    // With an entry, so that its detail editor and description page take
    // part.
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("movie.mp4"));
    QVERIFY(writeTestFile(video));
    m_window->findChild<UploadView *>()->addContentFromPath(video);
    auto *editor = child<QWebEngineView>("contentEditor");
    QVERIFY(editor);
    QTRY_VERIFY(editor->isEnabled());
    QTRY_COMPARE(
        evaluated(editor->page(), QStringLiteral("String(!!document.getElementById('editor'))")),
        QStringLiteral("true"));
    checkNames(m_window);
    checkFocusShows(m_window);
    checkTabCycle(m_window);
}

void tst_AccessibleNames::setupPage()
{
    QSignalSpy slid(
        child<SlidingStackedWidget>("stackBody"), &SlidingStackedWidget::animationFinished);
    child<SlidingStackedWidget>("stackBody")->slideInIdx(1);
    QTRY_COMPARE(slid.count(), 1);
    checkNames(m_window);
    checkFocusShows(m_window);
    checkTabCycle(m_window);
}

std::unique_ptr<QWidget> tst_AccessibleNames::makeWindow(const QString &kind)
{
    if (kind == QLatin1String("notice") || kind == QLatin1String("question")) {
        auto alert = std::make_unique<CustomAlertDialog>();
        alert->setAlertText(QStringLiteral("선택된 목록을 삭제하시겠습니까?"));
        if (kind == QLatin1String("notice"))
            alert->hideNegativeButton();
        return alert;
    }
    if (kind == QLatin1String("poster search"))
        return std::make_unique<PosterSearchDialog>();
    if (kind == QLatin1String("picture dialog"))
        return std::make_unique<ImageUploadDialog>();
    if (!m_agentQueue) {
        m_agentQueue = std::make_unique<UploadQueue>();
        QString error;
        if (!m_agentFolder.isValid()
            || !m_agentQueue->open(m_agentFolder.filePath(QStringLiteral("queue.db")), error))
            return nullptr;
        m_agentScheduler
            = std::make_unique<UploadScheduler>(m_agentQueue.get(), UploadScheduler::Options());
    }
    return std::make_unique<UploadProgressWindow>(m_agentScheduler.get());
}

void tst_AccessibleNames::otherWindows_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "notice", "question", "poster search", "picture dialog", "agent" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// The alerts and questions, the poster search and picture dialogs, and the
// agent's window (which the agent shows with stowline's fonts but its own
// sheet alone): no unnamed focusable control, a visible focus on each, and
// Tab and Shift+Tab go round them all.
void tst_AccessibleNames::otherWindows()
{
    QFETCH(QString, kind);
    const QString programSheet = qApp->styleSheet();
    if (kind == QLatin1String("agent"))
        qApp->setStyleSheet(QString());
    const std::unique_ptr<QWidget> window = makeWindow(kind);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(window->isActiveWindow());
    QVERIFY(!window->windowTitle().isEmpty());
    // A keyboard user's first Tab: from then on the window shows where the
    // keyboard is.
    QTest::keyClick(
        QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
    checkNames(window.get());
    checkFocusShows(window.get());
    checkTabCycle(window.get());
    qApp->setStyleSheet(programSheet);
}

int main(int argc, char *argv[])
{
    static IsolatedHome home;
    static WebEngineSandbox sandbox;
    Startup::prepareProcess();
    QApplication app(argc, argv);
    tst_AccessibleNames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessiblenames.moc"
