#include "frame/framelessdialog.h"

#include "frame/dialogplacement.h"
#include "frame/framelesswindowsmanager.h"
#include "frame/utilities.h"
#include "frame/widgetutilities.h"

#include <QScreen>
#include <QShowEvent>
#include <QWindow>

FramelessDialog::FramelessDialog(QWidget *parent)
    : QDialog(parent)
{
    // The native window must exist before the first show, which hands it to
    // the frameless layer.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    createWinId();
}

void FramelessDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (minimumSize() == maximumSize())
            m_madeSize = size().shrunkBy(contentsMargins());
        registerFrameless();
    }
    // After the border margins, which may change a fixed size; a show that
    // gives back a minimised dialog leaves it where it was.
    if (!event->spontaneous()) {
        fitFixedSizeToScreen();
        DialogPlacement::place(this);
    }
}

// Each show fits again: the dialog may open on another screen than before.
void FramelessDialog::fitFixedSizeToScreen()
{
    if (m_madeSize.isEmpty())
        return;
    const QSize fitted
        = m_madeSize.grownBy(contentsMargins())
              .boundedTo(DialogPlacement::screenOf(this)->availableGeometry().size());
    if (fitted != size())
        setFixedSize(fitted);
}

void FramelessDialog::registerFrameless()
{
    QWindow *window = windowHandle();
    if (!window)
        qFatal("Failed to retrieve the window handle.");
    FramelessWindowsManager::addWindow(window);
    applyBorderMargins();
}

// The platform gives the border in device pixels; layouts and painting use
// device-independent ones.
qreal FramelessDialog::borderThickness() const
{
    return Utilities::getWindowVisibleFrameBorderThickness(winId()) / devicePixelRatioF();
}

void FramelessDialog::applyBorderMargins()
{
    setBorderMargins(qRound(borderThickness()));
}

// Callers fix the size to what the contents need before the first show; the
// border then comes on top of it, so a fixed size grows or shrinks with the
// margins instead of leaving a minimum above the maximum.
void FramelessDialog::setBorderMargins(int margin)
{
    const QMargins before = contentsMargins();
    const QMargins after(margin, margin, margin, margin);
    if (minimumSize() == maximumSize()) {
        const QMargins change = after - before;
        setFixedSize(
            size() + QSize(change.left() + change.right(), change.top() + change.bottom()));
    }
    setContentsMargins(after);
}

void FramelessDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // The border colour follows activation.
        update();
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setBorderMargins(0);
    else if (!(windowState() & Qt::WindowMinimized))
        applyBorderMargins();
}

void FramelessDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (windowState() != Qt::WindowNoState || Utilities::isWin11OrGreater())
        return;
    paintWindowBorder(this, borderThickness(), borderColor());
}

QColor FramelessDialog::borderColor() const
{
    if (!isActiveWindow())
        return QColor(0x80, 0x80, 0x80);
    const Utilities::ColorizationArea area = Utilities::getColorizationArea();
    if (area == Utilities::ColorizationArea::TitleBarWindowBorder
        || area == Utilities::ColorizationArea::AllAreas)
        return Utilities::getColorizationColor();
    return Qt::black;
}
