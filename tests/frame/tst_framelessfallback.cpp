#include "frame/framelesswindowsmanager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

constexpr int titleBarHeight = 40;
const QRect normalGeometry(200, 200, 400, 300);

} // namespace

// A frameless window on a display without a window manager (a bare Xvfb):
// the system move and resize are refused there, and the window still moves
// and resizes, by the mouse events alone.
class tst_FramelessFallback : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noWindowManagerMovesForUs();
    void draggingTheStripMovesTheWindow();
    void edgesResize_data();
    void edgesResize();

private:
    QWindow *window() const { return m_window->windowHandle(); }
    // Sends the window a mouse event at a point of the window, as the
    // display server would.
    void mouse(QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons);

    std::unique_ptr<QWidget> m_window;
    QPoint m_origin; // the window's top-left on the screen when the test began
};

void tst_FramelessFallback::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(normalGeometry);
    m_window->setMinimumSize(200, 150);
    m_window->setMaximumSize(600, 500);
    m_window->createWinId();
    FramelessWindowsManager::addWindow(window());
    FramelessWindowsManager::setTitleBarHeight(window(), titleBarHeight);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(window()->geometry(), normalGeometry);
    m_origin = window()->position();
}

void tst_FramelessFallback::cleanup()
{
    m_window.reset();
}

// Positions are taken from where the window was at the press, so the events
// carry screen positions as a real pointer would, whatever the window does;
// the pointer itself goes there too, since the window follows the pointer.
void tst_FramelessFallback::mouse(QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons)
{
    const QPoint screen = m_origin + local;
    QCursor::setPos(screen);
    const QPoint inWindow = screen - window()->position();
    QMouseEvent event(type, inWindow, inWindow, screen,
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window(), &event);
}

void tst_FramelessFallback::noWindowManagerMovesForUs()
{
    QVERIFY(!window()->startSystemMove());
    QVERIFY(!window()->startSystemResize(Qt::RightEdge));
}

void tst_FramelessFallback::draggingTheStripMovesTheWindow()
{
    const QPoint grip(60, titleBarHeight / 2);
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip + QPoint(10, 0), Qt::LeftButton);
    mouse(QEvent::MouseMove, grip + QPoint(90, 50), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip + QPoint(90, 50), Qt::NoButton);

    QTRY_COMPARE(window()->geometry(), normalGeometry.translated(90, 50));
    mouse(QEvent::MouseMove, grip + QPoint(150, 150), Qt::NoButton);
    QCOMPARE(window()->geometry(), normalGeometry.translated(90, 50));
}

void tst_FramelessFallback::edgesResize_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRect>("geometry");

    const QRect g = normalGeometry;
    QTest::newRow("right") << QPoint(399, 150) << QPoint(40, 0) << g.adjusted(0, 0, 40, 0);
    QTest::newRow("left") << QPoint(0, 150) << QPoint(-40, 0) << g.adjusted(-40, 0, 0, 0);
    QTest::newRow("bottom") << QPoint(150, 299) << QPoint(0, 30) << g.adjusted(0, 0, 0, 30);
    QTest::newRow("top-left corner")
        << QPoint(1, 1) << QPoint(-20, -30) << g.adjusted(-20, -30, 0, 0);
    QTest::newRow("bottom-right, held at the largest size")
        << QPoint(398, 298) << QPoint(300, 300) << QRect(g.topLeft(), QSize(600, 500));
    QTest::newRow("left, held at the smallest size")
        << QPoint(0, 150) << QPoint(300, 0) << g.adjusted(200, 0, 0, 0);
}

void tst_FramelessFallback::edgesResize()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, drag);
    QFETCH(QRect, geometry);

    mouse(QEvent::MouseButtonPress, press, Qt::LeftButton);
    mouse(QEvent::MouseMove, press + drag / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, press + drag, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, press + drag, Qt::NoButton);

    QTRY_COMPARE(window()->geometry(), geometry);
}

QTEST_MAIN(tst_FramelessFallback)
#include "tst_framelessfallback.moc"
