#include "frame/framelesswindowfilter.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The window's origin on the root window, in device pixels, asked of the X
// server on a connection of its own.
bool rootPosition(WId window, QPoint &position)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool found = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(connection,
            xcb_translate_coordinates(connection, xcb_window_t(window), root, 0, 0), nullptr);
        if (origin) {
            position = QPoint(origin->dst_x, origin->dst_y);
            found = true;
        }
        free(origin);
    }
    xcb_disconnect(connection);
    return found;
}

} // namespace

// A window without a frame is reparented into the window manager's invisible
// frame at (0, 0) when it is mapped. Qt then takes the frame's position at
// that moment for the window's, and no later event corrects it, since the
// window never moves inside its frame: clicks, moves and pop-up lists would
// all be placed by the window's offset. Asking for the position the window
// really has makes the window manager answer with a configure event that Qt
// reads.
void FramelessWindowFilter::learnSystemPosition()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QPoint native;
    if (!rootPosition(m_window->winId(), native))
        return;
    const QPoint logical = (QPointF(native) / m_window->devicePixelRatio()).toPoint();
    if (logical != m_window->position())
        m_window->setPosition(logical);
}
