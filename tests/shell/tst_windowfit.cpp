// The main window on the screen it opens on, whatever that screen's size and
// scale (set by the test's entry: XVFB_SCREEN and QT_SCALE_FACTOR): it lies
// inside the screen's available area, and every control of the login, work
// and set-up pages can be brought inside it. With SHOTS_DIR set, it also
// saves a picture of each page there.
#include "frame/busyindicator.h"
#include "frame/customalertdialog.h"
#include "shell/mainwindow.h"
#include "shell/slidingstackedwidget.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/recttext.h"
#include "tests/common/shownmainwindow.h"
#include "tests/common/webenginesandbox.h"
#include "tests/common/windowmanager.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

class tst_WindowFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowLiesInsideTheScreen();
    void loginPageControlsAreReachable();
    void workPageControlsAreReachable();
    void setupPageControlsAreReachable();
    void titleItemPickerSitsBesideItsLabel();
    void picturesHaveTheScreensDensity();
    void dialogsFollowTheWindowToTheSecondScreen();

private:
    template <typename T> T *child(const char *name) const { return m_shown.child<T>(name); }
    QRect available() const { return m_window->screen()->availableGeometry(); }
    bool screenHoldsTheStatedSize() const
    {
        return available().width() >= 1600 && available().height() >= 937;
    }
    void slideTo(SlidingStackedWidget *stack, int index);
    void checkControlsOf(QWidget *page, const char *shotName);

    ShownMainWindow m_shown;
    mainwindow *m_window = nullptr;
};

void tst_WindowFit::initTestCase()
{
    QVERIFY(m_shown.show());
    m_window = m_shown.window();
}

void tst_WindowFit::cleanupTestCase()
{
    m_shown.close();
    m_window = nullptr;
}

void tst_WindowFit::slideTo(SlidingStackedWidget *stack, int index)
{
    QSignalSpy finished(stack, &SlidingStackedWidget::animationFinished);
    stack->slideInIdx(index);
    QTRY_COMPARE(finished.count(), 1);
}

void tst_WindowFit::windowLiesInsideTheScreen()
{
    QTRY_VERIFY2(available().contains(m_window->frameGeometry()),
        qPrintable(
            textOf(m_window->frameGeometry()) + QStringLiteral(" outside ") + textOf(available())));
    // The title bar's buttons are the window's own way out.
    for (const char *name : { "minimizeButton", "maximizeButton", "closeButton" }) {
        const auto *button = child<QWidget>(name);
        const QRect place(button->mapToGlobal(QPoint()), button->size());
        QVERIFY2(
            available().contains(place), qPrintable(name + QStringLiteral(" at ") + textOf(place)));
    }
    // The control that has the focus at the start is in view, whole.
    QTRY_VERIFY(QApplication::focusWidget());
    const QWidget *focused = QApplication::focusWidget();
    const auto focusedPlace
        = [focused] { return QRect(focused->mapToGlobal(QPoint()), focused->size()); };
    QTRY_VERIFY2(available().contains(focusedPlace()),
        qPrintable(focused->objectName() + QStringLiteral(" at ") + textOf(focusedPlace())));
    if (screenHoldsTheStatedSize())
        QCOMPARE(m_window->minimumSize(), QSize(1600, 937));
    else
        QVERIFY(available().size().expandedTo(m_window->minimumSize()) == available().size());
}

// Each control is scrolled into view if it must be, and then lies inside the
// screen's available area. Where the screen holds the stated least size, the
// page needs no scrolling at the window's least size.
void tst_WindowFit::checkControlsOf(QWidget *page, const char *shotName)
{
    auto *scroller = child<QScrollArea>("pageScroller");
    QList<QWidget *> controls;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (widget->isVisibleTo(page) && widget->focusPolicy() != Qt::NoFocus
            && (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)))
            controls.append(widget);
    }
    QVERIFY(!controls.isEmpty());
    // The whole control is scrolled to: ensureWidgetVisible() brings only a
    // line edit's cursor into view, which leaves the rest of a wide field
    // past the screen's edge. A page still laying itself out (the editor
    // loads after it is shown) may move a control again, so it is scrolled
    // to until it holds.
    const auto broughtIntoView = [&](QWidget *control) {
        const QRect inPage(control->mapTo(scroller->widget(), QPoint()), control->size());
        scroller->ensureVisible(inPage.center().x(), inPage.center().y(), inPage.width() / 2 + 1,
            inPage.height() / 2 + 1);
        return available().contains(QRect(control->mapToGlobal(QPoint()), control->size()));
    };
    for (QWidget *control : qAsConst(controls)) {
        QTRY_VERIFY2(broughtIntoView(control),
            qPrintable(control->objectName() + QStringLiteral(" at ")
                + textOf(QRect(control->mapToGlobal(QPoint()), control->size()))));
    }
    scroller->ensureVisible(0, 0);
    if (screenHoldsTheStatedSize()) {
        m_window->resize(m_window->minimumSize());
        QTRY_COMPARE(m_window->size(), QSize(1600, 937));
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
        QVERIFY(!scroller->verticalScrollBar()->isVisible());
    }
    const QString dir = qEnvironmentVariable("SHOTS_DIR");
    if (!dir.isEmpty())
        QVERIFY(m_window->grab().save(QDir(dir).filePath(QLatin1String(shotName))));
}

void tst_WindowFit::loginPageControlsAreReachable()
{
    checkControlsOf(child<QWidget>("loginWindow"), "fit-login.png");
}

void tst_WindowFit::workPageControlsAreReachable()
{
    child<QLineEdit>("userIdEdit")->setText(QStringLiteral("demo"));
    child<QLineEdit>("userPasswordEdit")->setText(QStringLiteral("demo1234"));
    QSignalSpy finished(
        child<SlidingStackedWidget>("mainViewPager"), &SlidingStackedWidget::animationFinished);
    child<QAbstractButton>("buttonLogin")->click();
    QTRY_COMPARE(finished.count(), 1);
    checkControlsOf(child<QWidget>("workWindow"), "fit-work.png");
}

void tst_WindowFit::setupPageControlsAreReachable()
{
    slideTo(child<SlidingStackedWidget>("stackBody"), 1);
    checkControlsOf(child<QWidget>("workWindow"), "fit-setup.png");
}

// At the window's least width and at its opening width, the picker lies on
// its label's row, the label's text level with the picker's middle: it never
// goes below the label, which left the label's height as a gap.
void tst_WindowFit::titleItemPickerSitsBesideItsLabel()
{
    auto *label = child<QWidget>("label_8");
    auto *picker = child<QWidget>("defaultTitleColorPicker");
    for (const int width : { m_window->minimumWidth(), qMin(1714, available().width()) }) {
        m_window->resize(width, m_window->height());
        QTRY_COMPARE(m_window->width(), width);
        const QRect labelRect(label->mapTo(m_window, QPoint()), label->size());
        const QRect pickerRect(picker->mapTo(m_window, QPoint()), picker->size());
        const QString where = QString::number(width) + QStringLiteral(" wide: ") + textOf(labelRect)
            + QStringLiteral(" and ") + textOf(pickerRect);
        QVERIFY2(pickerRect.left() > labelRect.right(), qPrintable(where));
        QVERIFY2(qAbs(pickerRect.center().y() - labelRect.center().y()) <= 1, qPrintable(where));
    }
}

// Every picture a label of the window shows, and every wait animation, has
// as many pixels per point as the screen: the @2x pictures at scale 2.
void tst_WindowFit::picturesHaveTheScreensDensity()
{
    const qreal screenRatio = m_window->devicePixelRatioF();
    QStringList blurred;
    for (const QLabel *label : m_window->findChildren<QLabel *>()) {
        const QPixmap picture = label->pixmap(Qt::ReturnByValue);
        if (!picture.isNull() && picture.devicePixelRatio() != screenRatio)
            blurred.append(label->objectName());
    }
    for (const BusyIndicator *indicator : m_window->findChildren<BusyIndicator *>()) {
        if (indicator->pictureRatio() != screenRatio)
            blurred.append(indicator->objectName());
    }
    QVERIFY2(blurred.isEmpty(), qPrintable(blurred.join(QLatin1Char(' '))));
}

// On a desktop of two screens (the test's entry with two), the window moved
// to the second screen keeps its dialogs there: a question opens on that
// screen, centred on the window, inside its area.
void tst_WindowFit::dialogsFollowTheWindowToTheSecondScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("one screen: the entry with two screens tries this");
    QScreen *second = screens.at(1);
    const QRect area = second->availableGeometry();
    m_window->setGeometry(QRect(area.topLeft(), m_window->size().boundedTo(area.size())));
    QTRY_COMPARE(m_window->screen(), second);
    QTRY_VERIFY(area.contains(m_window->frameGeometry()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    CustomAlertDialog question;
    question.setAlertText(QStringLiteral("선택된 목록을 삭제하시겠습니까?"));
    question.adjustSize();
    question.setFixedSize(question.size());
    question.show();
    QVERIFY(QTest::qWaitForWindowExposed(&question));
    QTRY_COMPARE(question.screen(), second);
    const auto centred = [&] {
        const QPoint error = question.frameGeometry().center() - m_window->frameGeometry().center();
        return area.contains(question.frameGeometry()) && qAbs(error.x()) <= 1
            && qAbs(error.y()) <= 1;
    };
    QTRY_VERIFY2(centred(),
        qPrintable(textOf(question.frameGeometry()) + QStringLiteral(" for the window at ")
            + textOf(m_window->frameGeometry())));
}

int main(int argc, char *argv[])
{
    static IsolatedHome home;
    static WebEngineSandbox sandbox;
    // The window manager first: Qt reads the screen's work area from it.
    WindowManager windowManager;
    Startup::prepareProcess();
    QApplication app(argc, argv);
    tst_WindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
