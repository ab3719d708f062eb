#pragma once

#include <QObject>
#include <QWindow>

// Takes the system caption and frame away from top-level windows and gives
// back what users expect of a window: it moves by dragging its top strip,
// resizes by its edges and maximises or restores on a double click of the
// strip. The window manager does the resizing itself
// (QWindow::startSystemResize); the window follows a drag of its strip by
// itself, so that it keeps exactly under the pointer.
class FramelessWindowsManager {
public:
    // Height of the drag strip of a window that sets none.
    static constexpr int defaultTitleBarHeight = 30;

    FramelessWindowsManager() = delete;

    // Call once per window, before or at its first show; later calls do nothing.
    static void addWindow(QWindow *window);

    // Lets clicks on a widget inside the drag strip (a title-bar button)
    // reach the widget instead of starting a move.
    static void setHitTestVisible(QWindow *window, QObject *object, bool visible);

    // Height in device-independent pixels of the strip that moves the window.
    static void setTitleBarHeight(QWindow *window, int height);
};
