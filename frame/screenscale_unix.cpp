/*
 * Asks the X server for the first screen's DPI over a short-lived connection, since Qt has none
 * before the application object. The Xft.dpi resource comes first, then the screen's pixels and
 * millimetres; the result divided by 96 is compared with its nearest whole number.
 */
#include "frame/screenscale.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double baseDpi = 96;
constexpr double nearness = 0.05;
// Xft.dpi sits in a few kilobytes of resources; more is not read.
constexpr uint32_t resourceWords = 16 * 1024;

// Xft.dpi of the display's resources, or 0.
double resourceDpi(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(
            connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, resourceWords),
        nullptr);
    double dpi = 0;
    if (reply) {
        const QByteArray text(static_cast<const char *>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
        for (const QByteArray &line : text.split('\n')) {
            // The last matching line wins, and text that is no number gives 0, which the caller
            // treats as unset.
            if (line.startsWith("Xft.dpi:"))
                dpi = line.mid(8).trimmed().toDouble();
        }
    }
    std::free(reply);
    return dpi;
}

} // namespace

namespace ScreenScale {

bool isNearlyWhole()
{
    if (qEnvironmentVariableIsSet("QT_FONT_DPI") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool nearly = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        double dpi = resourceDpi(connection, screen->root);
        if (dpi <= 0 && screen->width_in_millimeters > 0)
            dpi = screen->width_in_pixels * 25.4 / screen->width_in_millimeters;
        const double scale = dpi / baseDpi;
        const double whole = std::round(scale);
        // 98 dpi gives 1.021, within 0.05 of 1, so true; 120 dpi gives 1.25, so false. A scale
        // that rounds to 0, as when no DPI was found, fails the first test.
        nearly = whole >= 1 && scale != whole && std::abs(scale - whole) < nearness;
    }
    // A connection that failed must be released too, so this stands outside the test.
    xcb_disconnect(connection);
    return nearly;
}

} // namespace ScreenScale
