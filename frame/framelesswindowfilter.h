#pragma once

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWindow>

class QMouseEvent;

// The mouse handling of one frameless window: it watches the window's own
// events before its widgets do, turns presses on the edges into system
// resizes (done here from the mouse events where the window manager cannot)
// and moves the window itself while its top strip is dragged. It lives as a
// child of its window.
class FramelessWindowFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on the window.
    explicit FramelessWindowFilter(QWindow *window);

    // The filter installed on the window, or null.
    static FramelessWindowFilter *of(QWindow *window);

    void setTitleBarHeight(int height);
    void setHitTestVisible(QObject *object, bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handlePress(const QMouseEvent *event);
    bool handleMove(const QMouseEvent *event);
    bool handleRelease(const QMouseEvent *event);
    bool handleDoubleClick(const QMouseEvent *event);

    Qt::Edges edgesAt(const QPointF &pos) const;
    QRect resizedGeometry(const QPoint &travel) const;
    bool isInDragStrip(const QMouseEvent *event) const;
    bool isOverHitTestVisible(const QPointF &windowPos) const;
    void toggleMaximized();
    void showResizeCursor(Qt::Edges edges);
    void restoreCursor();
    // Platform half (framelesswindowfilter_unix.cpp, _win.cpp): makes Qt's
    // record of the window's position that of the window system, once the
    // window is on screen.
    void learnSystemPosition();

    QWindow *m_window;
    int m_titleBarHeight;
    QVector<QPointer<QObject>> m_hitTestVisible;
    // A press in the strip becomes a move only once the pointer has travelled
    // the drag distance, so that a double click is not swallowed by the
    // window manager's move grab.
    bool m_movePending = false;
    QPointF m_pressPos;
    // Where the pointer and the window were at the press, for a move, or a
    // resize done here when the window manager cannot do it.
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    bool m_manualMove = false;
    Qt::Edges m_manualResizeEdges;
    // Set by a show, cleared by the exposure that follows it.
    bool m_positionToLearn = false;
    bool m_cursorOverridden = false;
    QCursor m_savedCursor;
};
