/*
 * Copies the accessibility bus's address from the session bus to a property of the X root window.
 * publishAccessibilityBus() goes through its conditions in turn and gives up at the first that
 * fails: platform, session bus, launcher, X connection, property, screen reader, address. The two
 * D-Bus helpers block for up to two seconds each, so they come last. A helper whose request fails
 * answers with no, an empty address or XCB_ATOM_NONE.
 */
#include "frame/accessibilitybus.h"
#include "frame/framelog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
// The session bus answers at once; a launcher that hangs must not hold the start.
constexpr int answerTimeoutMs = 2000;

// A screen reader asks for the bridge through the bus's status, as Qt reads it.
bool screenReaderWanted(const QDBusConnection &session)
{
    // Being set is enough: even the value 0 counts as wanted here.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return true;
    QDBusMessage get = QDBusMessage::createMethodCall(busService, busPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    const QDBusReply<QDBusVariant> reply = session.call(get, QDBus::Block, answerTimeoutMs);
    // A timeout or an error leaves the reply invalid and counts as no screen reader.
    return reply.isValid() && reply.value().variant().toBool();
}

QString busAddress(const QDBusConnection &session)
{
    // The interface that has GetAddress is named like the service, hence busService twice.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        busService, busPath, busService, QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = session.call(call, QDBus::Block, answerTimeoutMs);
    return reply.isValid() ? reply.value() : QString();
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE can only mean a
    // failed request. The reply is the caller's to free.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

bool rootHasProperty(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t property)
{
    // A property of another type than STRING comes back with no value and so counts as missing, as
    // an empty one does.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, root, property, XCB_ATOM_STRING, 0, 1024), nullptr);
    const bool present = reply && xcb_get_property_value_length(reply) > 0;
    free(reply);
    return present;
}

} // namespace

void publishAccessibilityBus()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QDBusConnection session = QDBusConnection::sessionBus();
    // Only a launcher that already runs: asking would start one otherwise.
    if (!session.isConnected() || !session.interface()->isServiceRegistered(busService))
        return;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t property = atom(connection, "AT_SPI_BUS");
        if (property != XCB_ATOM_NONE && !rootHasProperty(connection, root, property)
            && screenReaderWanted(session)) {
            const QByteArray address = busAddress(session).toUtf8();
            if (!address.isEmpty()) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, property,
                    XCB_ATOM_STRING, 8, quint32(address.size()), address.constData());
                // The change is only queued until the flush sends it. The property belongs to the
                // root window and outlives this connection.
                xcb_flush(connection);
                qCInfo(lcFrame, "published the accessibility bus on the root window");
            }
        }
    }
    // Outside the condition, since a connection that failed has to be released too.
    xcb_disconnect(connection);
}
