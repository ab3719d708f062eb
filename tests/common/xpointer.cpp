/*
 * Drives the server's pointer with XTEST requests and reads back pointer and window geometry, all
 * over one xcb connection held from constructor to destructor. The constructor finds the first
 * screen's root window, to which the coordinates are relative. Moves and button events pass
 * through fake(), which waits until the server has taken them.
 */
#include "tests/common/xpointer.h"

#include <xcb/xtest.h>

#include <cstdlib>

XPointer::XPointer()
    : m_connection(xcb_connect(nullptr, nullptr))
{
    // xcb_connect() returns an object even on failure, so the destructor can disconnect it either
    // way; m_ready stays false.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_test_get_version_reply_t *version = xcb_test_get_version_reply(
        m_connection, xcb_test_get_version(m_connection, 2, 1), nullptr);
    m_ready = version != nullptr;
    free(version);
}

XPointer::~XPointer()
{
    xcb_disconnect(m_connection);
}

void XPointer::fake(quint8 type, quint8 detail, const QPoint &root)
{
    // XTEST uses the coordinates for motion only. A button event happens where the pointer already
    // is, so press() and release() pass an empty point and moveTo() has to come first.
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, qint16(root.x()),
        qint16(root.y()), 0);
    // A round trip, so the event is in the server before the caller goes on.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XPointer::moveTo(const QPoint &root)
{
    fake(XCB_MOTION_NOTIFY, 0, root);
}

void XPointer::press(quint8 button)
{
    fake(XCB_BUTTON_PRESS, button, {});
}

void XPointer::release(quint8 button)
{
    fake(XCB_BUTTON_RELEASE, button, {});
}

QPoint XPointer::position() const
{
    xcb_query_pointer_reply_t *reply
        = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    const QPoint pos = reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
    free(reply);
    return pos;
}

QRect XPointer::geometryOf(quintptr window) const
{
    const auto id = xcb_window_t(window);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, id, m_root, 0, 0), nullptr);
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
    QRect rect;
    if (origin && geometry)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    free(origin);
    free(geometry);
    return rect;
}
