/*
 * Asks the X server about windows with raw xcb requests; each public function opens a connection,
 * waits for its replies, frees them and disconnects. Window ids belong to the server, not to a
 * connection, so an id from windowOfProcess() can go straight into the other calls. A missing
 * reply to a window query becomes 0, false or an empty rectangle. The root window and the screen
 * size come from the connection's setup data instead, so those paths need a display that accepts
 * the connection.
 */
#include "tests/common/xwindows.h"

#include <QByteArray>
#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>

namespace XWindows {

namespace {

    // The 0 is only_if_exists: a name the server does not know yet is created, so XCB_ATOM_NONE
    // comes back only when there is no reply.
    xcb_atom_t atomOf(xcb_connection_t *connection, const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_window_t rootOf(xcb_connection_t *connection)
    {
        return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }

    // The 32-bit values of a window's property, at most max of them.
    QVector<quint32> cardinals(xcb_connection_t *connection, xcb_window_t window, const char *name,
        xcb_atom_t type, quint32 max)
    {
        // Offset and max count 32-bit units, not bytes. If the property has a type other than the
        // one asked for, the server sends an empty value, and so does the caller get an empty
        // list.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, atomOf(connection, name), type, 0, max),
            nullptr);
        QVector<quint32> values;
        // An absent property is answered with format 0, so it gives an empty list as well.
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            // The value length is in bytes: 12 bytes make 12 / 4 = 3 values.
            values = QVector<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

} // namespace

quint32 activeWindow()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, rootOf(connection),
            atomOf(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    quint32 window = 0;
    // An absent property has length 0, which leaves the result at 0; the check also keeps the read
    // within the reply.
    if (reply && xcb_get_property_value_length(reply) == sizeof(xcb_window_t))
        window = *static_cast<xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    xcb_disconnect(connection);
    return window;
}

bool isMinimized(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_atom_t wmState = atomOf(connection, "WM_STATE");
    // The property's type is the WM_STATE atom itself, hence the same atom twice. Its first value
    // is the state, and 3 is IconicState; a window without the property counts as not minimised.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, xcb_window_t(window), wmState, wmState, 0, 2), nullptr);
    bool iconic = false;
    if (reply && xcb_get_property_value_length(reply) >= int(sizeof(uint32_t)))
        iconic = *static_cast<uint32_t *>(xcb_get_property_value(reply)) == 3;
    std::free(reply);
    xcb_disconnect(connection);
    return iconic;
}

quint32 windowOfProcess(qint64 processId)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    quint32 found = 0;
    for (const quint32 window :
        cardinals(connection, rootOf(connection), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 4096)) {
        const QVector<quint32> pid
            = cardinals(connection, window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1);
        // A window that declares no process id gives an empty list and is passed over, so first()
        // is not called on it.
        if (!pid.isEmpty() && qint64(pid.first()) == processId) {
            found = window;
            break;
        }
    }
    xcb_disconnect(connection);
    return found;
}

quint32 parentOf(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, xcb_window_t(window)), nullptr);
    // The server also reports 0 as the parent of the root window, so 0 does not by itself prove
    // that the window is gone.
    const quint32 parent = reply ? reply->parent : 0;
    std::free(reply);
    xcb_disconnect(connection);
    return parent;
}

quint32 rootWindow()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const quint32 root = rootOf(connection);
    xcb_disconnect(connection);
    return root;
}

int width(quint32 window)
{
    if (!window)
        return 0;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, xcb_drawable_t(window)), nullptr);
    const int found = reply ? reply->width : 0;
    std::free(reply);
    xcb_disconnect(connection);
    return found;
}

QRect frameOnScreen(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // Geometry replies give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own (0, 0) to the root gives the place on screen whatever
    // the nesting.
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(connection,
        xcb_translate_coordinates(connection, xcb_window_t(window), rootOf(connection), 0, 0),
        nullptr);
    xcb_get_geometry_reply_t *size = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, xcb_drawable_t(window)), nullptr);
    xcb_get_property_reply_t *extents = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, xcb_window_t(window),
            atomOf(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QRect frame;
    if (origin && size)
        frame = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    // Without exactly four extents the bare window rectangle is returned, as on a display with no
    // window manager.
    if (!frame.isEmpty() && extents
        && xcb_get_property_value_length(extents) == 4 * int(sizeof(uint32_t))) {
        // Left, right, top, bottom.
        const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(extents));
        // A window of 800x600 at (100, 100) with extents 1, 1, 20, 5 becomes 802x625 at (99, 80).
        frame.adjust(-int(sides[0]), -int(sides[2]), int(sides[1]), int(sides[3]));
    }
    std::free(origin);
    std::free(size);
    std::free(extents);
    xcb_disconnect(connection);
    return frame;
}

int screenDpi()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // 1920 pixels over 508 mm give 1920 * 25.4 / 508 = 96. A screen that reports no physical width
    // gives 0 instead of a division by zero.
    const int dpi = screen->width_in_millimeters > 0
        ? qRound(screen->width_in_pixels * 25.4 / screen->width_in_millimeters)
        : 0;
    xcb_disconnect(connection);
    return dpi;
}

void sendToWindowManager(quint32 window, const char *messageType, quint32 first, quint32 second)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // Zeroed at the start, so the three data words that are not set below go out as 0.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atomOf(connection, messageType);
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    // The event goes to the root with the substructure masks because that is where a window
    // manager listens for such requests. Waiting for the check also flushes the request, which
    // xcb_disconnect() does not do; an error is dropped, so the caller has to look for the effect.
    xcb_generic_error_t *error = xcb_request_check(connection,
        xcb_send_event_checked(connection, 0, rootOf(connection),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event)));
    std::free(error);
    xcb_disconnect(connection);
}

} // namespace XWindows
