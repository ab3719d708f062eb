#pragma once

#include <QRect>

// What GUI tests ask the X server and its window manager about the windows
// of other programs: each call opens its own connection to the display.
namespace XWindows {

// The window the window manager has made active, or 0.
quint32 activeWindow();
// Whether the window manager keeps the window minimised (ICCCM WM_STATE Iconic).
bool isMinimized(quint32 window);
// The first window the window manager lists of the process, or 0.
quint32 windowOfProcess(qint64 processId);
// The window's parent in the server's tree (the root for a top-level
// window of a desktop without a window manager), 0 when it is gone.
quint32 parentOf(quint32 window);
// The root window of the display's first screen.
quint32 rootWindow();
// The width of a window, 0 when it is gone.
int width(quint32 window);
// Where a window lies on the display, with the frame its window manager
// declares around it (_NET_FRAME_EXTENTS), in the display's pixels; empty
// when the window is gone.
QRect frameOnScreen(quint32 window);
// The resolution of the display's first screen, in dots per inch.
int screenDpi();
// Sends an EWMH or ICCCM client message about the window to the root
// window, as a pager or a window's own buttons do.
void sendToWindowManager(
    quint32 window, const char *messageType, quint32 first, quint32 second = 0);

} // namespace XWindows
