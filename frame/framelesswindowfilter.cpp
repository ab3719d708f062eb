#include "frame/framelesswindowfilter.h"

#include "frame/framelesswindowsmanager.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace {

// Width of the band inside the window's edges that resizes it.
constexpr int resizeBorderWidth = 6;

Qt::CursorShape cursorForEdges(Qt::Edges edges)
{
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

Qt::Edges edgesWithin(qreal pos, int length, Qt::Edge low, Qt::Edge high)
{
    if (pos < resizeBorderWidth)
        return low;
    if (pos >= length - resizeBorderWidth)
        return high;
    return {};
}

} // namespace

FramelessWindowFilter::FramelessWindowFilter(QWindow *window)
    : QObject(window)
    , m_window(window)
    , m_titleBarHeight(FramelessWindowsManager::defaultTitleBarHeight)
{
    window->installEventFilter(this);
}

FramelessWindowFilter *FramelessWindowFilter::of(QWindow *window)
{
    return window->findChild<FramelessWindowFilter *>(QString(), Qt::FindDirectChildrenOnly);
}

void FramelessWindowFilter::setTitleBarHeight(int height)
{
    m_titleBarHeight = height;
}

void FramelessWindowFilter::setHitTestVisible(QObject *object, bool visible)
{
    m_hitTestVisible.removeAll(nullptr);
    m_hitTestVisible.removeAll(object);
    if (visible && object)
        m_hitTestVisible.append(object);
}

bool FramelessWindowFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return handlePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return handleMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return handleRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return handleDoubleClick(static_cast<QMouseEvent *>(event));
    case QEvent::Leave:
        restoreCursor();
        return false;
    case QEvent::Show:
        m_positionToLearn = true;
        return false;
    case QEvent::Expose:
        if (m_positionToLearn && m_window->isExposed()) {
            m_positionToLearn = false;
            learnSystemPosition();
        }
        return false;
    default:
        return false;
    }
}

bool FramelessWindowFilter::handlePress(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressGlobal = event->globalPos();
    m_pressGeometry = m_window->geometry();
    if (const Qt::Edges edges = edgesAt(event->windowPos())) {
        // Without a window manager that supports it the resize is ours.
        if (!m_window->startSystemResize(edges))
            m_manualResizeEdges = edges;
        return true;
    }
    if (!isInDragStrip(event))
        return false;
    m_movePending = true;
    m_pressPos = event->windowPos();
    return true;
}

// The geometry at the press, its grabbed edges moved by the pointer's travel
// and kept within the window's size limits.
QRect FramelessWindowFilter::resizedGeometry(const QPoint &travel) const
{
    QRect rect = m_pressGeometry;
    const QSize least = m_window->minimumSize();
    const QSize most = m_window->maximumSize();
    const auto clamp = [](int value, int low, int high) { return qBound(low, value, high); };
    if (m_manualResizeEdges & Qt::LeftEdge)
        rect.setLeft(rect.right() + 1
            - clamp(m_pressGeometry.width() - travel.x(), least.width(), most.width()));
    if (m_manualResizeEdges & Qt::RightEdge)
        rect.setWidth(clamp(m_pressGeometry.width() + travel.x(), least.width(), most.width()));
    if (m_manualResizeEdges & Qt::TopEdge)
        rect.setTop(rect.bottom() + 1
            - clamp(m_pressGeometry.height() - travel.y(), least.height(), most.height()));
    if (m_manualResizeEdges & Qt::BottomEdge)
        rect.setHeight(clamp(m_pressGeometry.height() + travel.y(), least.height(), most.height()));
    return rect;
}

bool FramelessWindowFilter::handleMove(const QMouseEvent *event)
{
    // The pointer as the window system has it: the global position of an
    // event is reckoned from where Qt believes the window to be, which lags
    // behind while the window moves.
    const QPoint travel = QCursor::pos(m_window->screen()) - m_pressGlobal;
    if (m_manualMove) {
        m_window->setPosition(m_pressGeometry.topLeft() + travel);
        return true;
    }
    if (m_manualResizeEdges) {
        m_window->setGeometry(resizedGeometry(travel));
        return true;
    }
    if (m_movePending) {
        const qreal travelled = (event->windowPos() - m_pressPos).manhattanLength();
        if (travelled >= QGuiApplication::styleHints()->startDragDistance()) {
            // The move is ours, not the window manager's: a window manager
            // anchors its move where the pointer is when it takes the
            // pointer over, some way past the press, and the window would
            // trail the pointer by that much.
            m_movePending = false;
            m_manualMove = true;
            m_window->setPosition(m_pressGeometry.topLeft() + travel);
        }
        return true;
    }
    if (event->buttons() != Qt::NoButton)
        return false;
    const Qt::Edges edges = edgesAt(event->windowPos());
    showResizeCursor(edges);
    return edges != Qt::Edges();
}

bool FramelessWindowFilter::handleRelease(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton
        || !(m_movePending || m_manualMove || m_manualResizeEdges))
        return false;
    m_movePending = false;
    m_manualMove = false;
    m_manualResizeEdges = {};
    return true;
}

bool FramelessWindowFilter::handleDoubleClick(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (edgesAt(event->windowPos()))
        return true;
    if (!isInDragStrip(event))
        return false;
    m_movePending = false;
    toggleMaximized();
    return true;
}

// No edges while maximised or full screen, and none across a dimension the
// window cannot change (a fixed-size dialog is not resizable at all).
Qt::Edges FramelessWindowFilter::edgesAt(const QPointF &pos) const
{
    if (m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return {};
    Qt::Edges edges;
    if (m_window->minimumWidth() < m_window->maximumWidth())
        edges |= edgesWithin(pos.x(), m_window->width(), Qt::LeftEdge, Qt::RightEdge);
    if (m_window->minimumHeight() < m_window->maximumHeight())
        edges |= edgesWithin(pos.y(), m_window->height(), Qt::TopEdge, Qt::BottomEdge);
    return edges;
}

bool FramelessWindowFilter::isInDragStrip(const QMouseEvent *event) const
{
    return event->windowPos().y() < m_titleBarHeight && !isOverHitTestVisible(event->windowPos());
}

// In the window's own coordinates: the global position of a press is the
// system's, while Qt's idea of where the window is may lag behind it.
bool FramelessWindowFilter::isOverHitTestVisible(const QPointF &windowPos) const
{
    for (const QPointer<QObject> &object : m_hitTestVisible) {
        const QWidget *widget = qobject_cast<const QWidget *>(object.data());
        if (widget && widget->isVisible()
            && widget->rect().contains(widget->mapFrom(widget->window(), windowPos.toPoint())))
            return true;
    }
    return false;
}

// A window that cannot grow is not maximised either; a full-screen window
// leaves full screen by its own means.
void FramelessWindowFilter::toggleMaximized()
{
    const Qt::WindowStates states = m_window->windowStates();
    if (states & Qt::WindowFullScreen)
        return;
    if (states & Qt::WindowMaximized)
        m_window->showNormal();
    else if (m_window->minimumSize() != m_window->maximumSize())
        m_window->showMaximized();
}

void FramelessWindowFilter::showResizeCursor(Qt::Edges edges)
{
    if (!edges) {
        restoreCursor();
        return;
    }
    if (!m_cursorOverridden) {
        m_savedCursor = m_window->cursor();
        m_cursorOverridden = true;
    }
    m_window->setCursor(cursorForEdges(edges));
}

void FramelessWindowFilter::restoreCursor()
{
    if (!m_cursorOverridden)
        return;
    m_cursorOverridden = false;
    m_window->setCursor(m_savedCursor);
}
