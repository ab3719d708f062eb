#include "frame/framelesswindowsmanager.h"
#include "frame/utilities.h"
#include "tests/common/windowmanager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

#include <xcb/xcb.h>

namespace {

constexpr int titleBarHeight = 40;
const QRect normalGeometry(200, 200, 400, 300);

// Remembers where the window last saw the pointer, so a test can wait until
// a pointer warp has arrived before it presses.
class PointerWatch : public QObject {
public:
    QPoint lastPos { -1, -1 };

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            lastPos = static_cast<QMouseEvent *>(event)->windowPos().toPoint();
        return false;
    }
};

} // namespace

// Runs under openbox on the test's own display: moves and resizes are done by
// the window manager, so only a real one shows that they happen.
class tst_FramelessWindowsManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addWindowRemovesTheFrame();
    void draggingTheStripMovesTheWindow();
    void doubleClickOnTheStripMaximisesAndRestores();
    void registeredButtonsKeepTheirClicks();
    void edgesResize_data();
    void edgesResize();
    void fixedSizeWindowNeitherResizesNorMaximises();
    void utilitiesReportAOnePixelBlackBorder();

private:
    void pointTo(const QPoint &local);
    void dragPointerTo(const QPoint &globalTarget, const QRect &expected);
    QPoint global(const QPoint &local) const
    {
        return m_window->windowHandle()->mapToGlobal(local);
    }
    QWindow *window() const { return m_window->windowHandle(); }
    // Where the window is on the display now. During a move the window
    // manager tells the window nothing until the button is released, so ask
    // the display server instead of trusting geometry().
    QRect onScreen() const;

    std::unique_ptr<QWidget> m_window;
    QPushButton *m_registered = nullptr;
    QPushButton *m_plain = nullptr;
    PointerWatch m_pointer;
    xcb_connection_t *m_display = nullptr;
};

void tst_FramelessWindowsManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_display = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_display));
}

void tst_FramelessWindowsManager::cleanupTestCase()
{
    xcb_disconnect(m_display);
}

// A window as the program builds one: the native window exists before the
// first show, the strip holds one registered and one ordinary button.
void tst_FramelessWindowsManager::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(normalGeometry);
    m_window->setMinimumSize(200, 150);
    m_registered = new QPushButton(QStringLiteral("registered"), m_window.get());
    m_registered->setGeometry(250, 5, 60, 30);
    m_plain = new QPushButton(QStringLiteral("plain"), m_window.get());
    m_plain->setGeometry(320, 5, 60, 30);
    m_window->createWinId();

    FramelessWindowsManager::addWindow(window());
    FramelessWindowsManager::setHitTestVisible(window(), m_registered, true);
    FramelessWindowsManager::setTitleBarHeight(window(), titleBarHeight);
    window()->installEventFilter(&m_pointer);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(window()->geometry(), normalGeometry);
}

void tst_FramelessWindowsManager::cleanup()
{
    // Destroying the window also ends a move or resize the window manager
    // still runs, since no real button release ever reaches it.
    m_window.reset();
}

QRect tst_FramelessWindowsManager::onScreen() const
{
    const auto window = xcb_window_t(m_window->winId());
    const xcb_setup_t *setup = xcb_get_setup(m_display);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        m_display, xcb_translate_coordinates(m_display, window, root, 0, 0), nullptr);
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(m_display, xcb_get_geometry(m_display, window), nullptr);
    QRect rect;
    if (origin && geometry)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(origin);
    free(geometry);
    return rect;
}

void tst_FramelessWindowsManager::pointTo(const QPoint &local)
{
    QCursor::setPos(global(local));
    QTRY_COMPARE(m_pointer.lastPos, local);
}

// The window manager grabs the pointer only once it has read the request to
// move or resize, which may come after a first warp of the pointer; so the
// pointer wiggles at the target until the window has followed it (the window
// may have moved already at the start of the drag, when it caught up with
// the pointer).
void tst_FramelessWindowsManager::dragPointerTo(const QPoint &globalTarget, const QRect &expected)
{
    QDeadlineTimer deadline(5000);
    for (int i = 0; onScreen() != expected && !deadline.hasExpired(); ++i) {
        QCursor::setPos(globalTarget + QPoint(i % 2, 0));
        QTest::qWait(20);
    }
    QCursor::setPos(globalTarget);
}

void tst_FramelessWindowsManager::addWindowRemovesTheFrame()
{
    QVERIFY(window()->flags() & Qt::FramelessWindowHint);
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window()->frameMargins(), QMargins());
}

void tst_FramelessWindowsManager::draggingTheStripMovesTheWindow()
{
    const QPoint grip(60, titleBarHeight / 2);
    pointTo(grip);
    QTest::mousePress(window(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(window(), grip + QPoint(10, 0));
    dragPointerTo(global(grip) + QPoint(90, 50), normalGeometry.translated(90, 50));
    QTRY_COMPARE(onScreen(), normalGeometry.translated(90, 50));
}

void tst_FramelessWindowsManager::doubleClickOnTheStripMaximisesAndRestores()
{
    const QPoint strip(60, titleBarHeight / 2);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, strip);
    QTRY_VERIFY(window()->windowStates() & Qt::WindowMaximized);
    QTRY_COMPARE(window()->geometry(), window()->screen()->availableGeometry());

    QTest::mouseDClick(window(), Qt::LeftButton, {}, strip);
    QTRY_VERIFY(!(window()->windowStates() & Qt::WindowMaximized));
    QTRY_COMPARE(window()->geometry(), normalGeometry);
}

// The strip owns the clicks on everything inside it but the buttons it was
// told about.
void tst_FramelessWindowsManager::registeredButtonsKeepTheirClicks()
{
    QSignalSpy registeredClicks(m_registered, &QPushButton::clicked);
    QSignalSpy plainClicks(m_plain, &QPushButton::clicked);
    QTest::mouseClick(window(), Qt::LeftButton, {}, m_registered->geometry().center());
    QTest::mouseClick(window(), Qt::LeftButton, {}, m_plain->geometry().center());
    QCOMPARE(registeredClicks.count(), 1);
    QCOMPARE(plainClicks.count(), 0);

    FramelessWindowsManager::setHitTestVisible(window(), m_registered, false);
    QTest::mouseClick(window(), Qt::LeftButton, {}, m_registered->geometry().center());
    QCOMPARE(registeredClicks.count(), 1);
}

void tst_FramelessWindowsManager::edgesResize_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("cursor");

    const QRect g = normalGeometry;
    QTest::newRow("right") << QPoint(399, 150) << QPoint(40, 0) << g.adjusted(0, 0, 40, 0)
                           << int(Qt::SizeHorCursor);
    QTest::newRow("left") << QPoint(0, 150) << QPoint(-40, 0) << g.adjusted(-40, 0, 0, 0)
                          << int(Qt::SizeHorCursor);
    QTest::newRow("bottom") << QPoint(150, 299) << QPoint(0, 30) << g.adjusted(0, 0, 0, 30)
                            << int(Qt::SizeVerCursor);
    QTest::newRow("top, inside the strip")
        << QPoint(150, 1) << QPoint(0, -30) << g.adjusted(0, -30, 0, 0) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom-right corner") << QPoint(398, 298) << QPoint(40, 30)
                                         << g.adjusted(0, 0, 40, 30) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right corner") << QPoint(398, 2) << QPoint(40, -30)
                                      << g.adjusted(0, -30, 40, 0) << int(Qt::SizeBDiagCursor);
}

void tst_FramelessWindowsManager::edgesResize()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, drag);
    QFETCH(QRect, geometry);
    QFETCH(int, cursor);

    pointTo(QPoint(150, 150));
    QCOMPARE(int(window()->cursor().shape()), int(Qt::ArrowCursor));
    pointTo(press);
    QCOMPARE(int(window()->cursor().shape()), cursor);

    QTest::mousePress(window(), Qt::LeftButton, {}, press);
    dragPointerTo(global(press) + drag, geometry);
    QTRY_COMPARE(onScreen(), geometry);
}

void tst_FramelessWindowsManager::fixedSizeWindowNeitherResizesNorMaximises()
{
    m_window->setFixedSize(normalGeometry.size());
    const QPoint rightEdge(399, 150);
    pointTo(rightEdge);
    QCOMPARE(int(window()->cursor().shape()), int(Qt::ArrowCursor));

    QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(60, titleBarHeight / 2));
    QCOMPARE(window()->windowStates(), Qt::WindowStates(Qt::WindowNoState));
}

void tst_FramelessWindowsManager::utilitiesReportAOnePixelBlackBorder()
{
    QCOMPARE(Utilities::getWindowVisibleFrameBorderThickness(m_window->winId()), 1);
    QVERIFY(!Utilities::isWin11OrGreater());
    QCOMPARE(Utilities::getColorizationColor(), qApp->palette().color(QPalette::Highlight));
    QCOMPARE(Utilities::getColorizationArea(), Utilities::ColorizationArea::NoArea);
}

// openbox must run before the application connects to the display.
int main(int argc, char **argv)
{
    WindowManager windowManager;
    if (!windowManager.isReady())
        return 1;
    QApplication app(argc, argv);
    tst_FramelessWindowsManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_framelesswindowsmanager.moc"
