// What a screen reader reads of the main window: Qt's accessibility tree,
// which the AT-SPI bridge hands over as it is. On the login, work and
// set-up pages no control that takes focus is without a name or without a
// visible focus, and the set-up page is reached from the login page by the
// keyboard alone.
#include "shell/mainwindow.h"
#include "shell/slidingstackedwidget.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/shownmainwindow.h"
#include "tests/common/webenginesandbox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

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

private:
    template <typename T> T *child(const char *name) const { return m_shown.child<T>(name); }
    void checkNames();
    void checkFocusShows();
    void pressKey(Qt::Key key);

    ShownMainWindow m_shown;
    mainwindow *m_window = nullptr;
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

void tst_AccessibleNames::checkNames()
{
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(m_window), unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
}

// Every shown control that Tab reaches looks different with the focus: a
// grab without it and one with it differ. A web view's page draws its focus
// itself (the caret, a link's ring) and is left out.
void tst_AccessibleNames::checkFocusShows()
{
    QStringList unmarked;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        const auto *view = qobject_cast<QWebEngineView *>(widget->parentWidget());
        if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)
            || widget->visibleRegion().isEmpty() || (view && view->focusProxy() == widget))
            continue;
        m_window->setFocus(Qt::OtherFocusReason);
        const QImage without = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        if (widget->grab().toImage() == without)
            unmarked.append(QStringLiteral("%1 %2").arg(
                QLatin1String(widget->metaObject()->className()), widget->objectName()));
    }
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1String(", "))));
}

void tst_AccessibleNames::pressKey(Qt::Key key)
{
    // Before anything has the focus, the window takes the key.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_window, key);
}

void tst_AccessibleNames::loginPage()
{
    checkNames();
    checkFocusShows();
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
    checkNames();
    checkFocusShows();
}

void tst_AccessibleNames::setupPage()
{
    QSignalSpy slid(
        child<SlidingStackedWidget>("stackBody"), &SlidingStackedWidget::animationFinished);
    child<SlidingStackedWidget>("stackBody")->slideInIdx(1);
    QTRY_COMPARE(slid.count(), 1);
    checkNames();
    checkFocusShows();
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
