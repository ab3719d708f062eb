/*
 * Asks the X server, over a short-lived connection, whether the compositing selection has an
 * owner; on other platforms it answers true without asking. A failed connection or request counts
 * as no compositing manager.
 */
#include "frame/compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The selection's owner on the display's default screen, asked on a
// connection of its own.
bool selectionOwned(xcb_connection_t *connection, int screen)
{
    // Each screen has its own selection: screen 0 gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return owned;
}

} // namespace

bool compositingManagerRuns()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    // The order keeps requests off a failed connection, which is still disconnected below.
    const bool runs = !xcb_connection_has_error(connection) && selectionOwned(connection, screen);
    xcb_disconnect(connection);
    return runs;
}
