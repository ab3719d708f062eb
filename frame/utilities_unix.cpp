#include "frame/utilities.h"

#include <QGuiApplication>
#include <QPalette>

// X11 window managers draw no border for a frameless window, so the window
// draws a one-pixel line itself in the palette's colours.
namespace Utilities {

int getWindowVisibleFrameBorderThickness(WId windowId)
{
    Q_UNUSED(windowId)
    return 1;
}

bool isWin11OrGreater()
{
    return false;
}

QColor getColorizationColor()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}

ColorizationArea getColorizationArea()
{
    return ColorizationArea::NoArea;
}

} // namespace Utilities
