#include "frame/dialogplacement.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

bool canAnchor(const QWidget *window, const QWidget *dialog)
{
    return window && window != dialog && window->isVisible() && !window->isMinimized()
        && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
}

QWidget *largestVisibleWindow(const QWidget *dialog)
{
    QWidget *largest = nullptr;
    qint64 largestArea = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const qint64 area = qint64(window->width()) * window->height();
        if (canAnchor(window, dialog) && area > largestArea) {
            largest = window;
            largestArea = area;
        }
    }
    return largest;
}

// The screen most of the anchor lies on, as far as its centre tells.
QScreen *anchorScreen(const QWidget *anchorWindow)
{
    if (QScreen *screen = QGuiApplication::screenAt(anchorWindow->frameGeometry().center()))
        return screen;
    return anchorWindow->screen();
}

QScreen *screenUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// A frame the window manager adds is known only once the dialog is mapped:
// the first placement uses the dialog's own size, and the first exposure of
// a framed dialog places it once more, so that its frame is centred and
// inside the area. Shows that give a minimised dialog back are the window
// system's and leave the dialog where it was.
class DialogPlacer : public QObject {
public:
    explicit DialogPlacer(QWidget *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous()) {
            QWindow *window = m_dialog->windowHandle();
            if (window && window != m_window) {
                m_window = window;
                window->installEventFilter(this);
            }
            shrinkToArea();
            DialogPlacement::place(m_dialog);
            m_frameToCheck = true;
        } else if (watched == m_window && event->type() == QEvent::Expose && m_frameToCheck
            && m_window->isExposed()) {
            m_frameToCheck = false;
            // A frameless one is placed once more too: openbox maps it in an
            // invisible frame at (0, 0), which Qt takes for its place (and
            // the first screen for its screen) until a move is asked of the
            // window manager, whose answer tells Qt where it really is.
            const bool frameless = m_window->flags() & Qt::FramelessWindowHint;
            if (frameless || !m_window->frameMargins().isNull()) {
                shrinkToArea();
                DialogPlacement::place(m_dialog);
            }
        }
        return false;
    }

private:
    // A resizable dialog larger than the area (Qt's file dialog at scale 2
    // on a small screen) shrinks to it, with its frame once that is known:
    // the title bar comes on top of the dialog's own size.
    void shrinkToArea()
    {
        const QSize area = DialogPlacement::screenOf(m_dialog)->availableGeometry().size();
        const QMargins frame = m_window ? m_window->frameMargins() : QMargins();
        const QSize overflow = m_dialog->size().grownBy(frame) - area;
        if (overflow.width() <= 0 && overflow.height() <= 0)
            return;
        m_dialog->resize((m_dialog->size() - overflow.expandedTo(QSize(0, 0)))
                             .expandedTo(m_dialog->minimumSize()));
    }

    QWidget *m_dialog;
    QWindow *m_window = nullptr;
    bool m_frameToCheck = false;
};

} // namespace

namespace DialogPlacement {

QRect centredInside(const QSize &size, const QRect &anchor, const QRect &available)
{
    const auto inside = [](int start, int length, int areaStart, int areaLength) {
        return qMax(areaStart, qMin(start, areaStart + areaLength - length));
    };
    const int x = anchor.x() + (anchor.width() - size.width()) / 2;
    const int y = anchor.y() + (anchor.height() - size.height()) / 2;
    return QRect(QPoint(inside(x, size.width(), available.x(), available.width()),
                     inside(y, size.height(), available.y(), available.height())),
        size);
}

QWidget *anchorOf(const QWidget *dialog)
{
    if (QWidget *parent = dialog->parentWidget(); parent && canAnchor(parent->window(), dialog))
        return parent->window();
    if (QWidget *active = QApplication::activeWindow(); canAnchor(active, dialog))
        return active;
    return largestVisibleWindow(dialog);
}

QScreen *screenOf(const QWidget *dialog)
{
    const QWidget *anchorWindow = anchorOf(dialog);
    return anchorWindow ? anchorScreen(anchorWindow) : screenUnderPointer();
}

void place(QWidget *dialog)
{
    const QWidget *anchorWindow = anchorOf(dialog);
    QScreen *screen = screenOf(dialog);
    const QRect anchor = anchorWindow ? anchorWindow->frameGeometry() : screen->availableGeometry();
    QWindow *window = dialog->windowHandle();
    // On screen, the window knows its frame, which the widget may not have
    // been told of yet.
    const bool shown = window && window->isVisible();
    const QSize size = shown ? window->frameGeometry().size() : dialog->frameGeometry().size();
    // Set before the move: the screen decides the scale a position is taken at.
    if (window && window->screen() != screen)
        window->setScreen(screen);
    const QPoint corner = centredInside(size, anchor, screen->availableGeometry()).topLeft();
    if (shown)
        window->setFramePosition(corner);
    else
        dialog->move(corner);
}

void placeAtEveryShow(QWidget *dialog)
{
    new DialogPlacer(dialog);
}

} // namespace DialogPlacement
