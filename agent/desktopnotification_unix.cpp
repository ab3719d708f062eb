/*
 * Sends a notice as an asynchronous Notify call on the session bus and turns the outcome into one
 * bool for done. Without a bus, false is delivered from the event loop; otherwise a watcher waits
 * for the reply. Either way done runs after send() has returned, and not at all if context is
 * destroyed first.
 */
#include "agent/desktopnotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace DesktopNotification {

namespace {
    // A service that does not answer in this time counts as none.
    constexpr int answerTimeoutMs = 5000;
    // The urgency hint of org.freedesktop.Notifications: 1 normal, 2 critical.
    constexpr uchar normalUrgency = 1;
    constexpr uchar criticalUrgency = 2;
} // namespace

void send(const QString &title, const QString &text, bool urgent, QObject *context,
    const std::function<void(bool sent)> &done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, context, [done] { done(false); });
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Passed as uchar, which QtDBus marshals as the byte the urgency hint is defined to be; a
    // plain int would go out as another type.
    const QVariantMap hints { { QStringLiteral("urgency"),
        QVariant::fromValue(urgent ? criticalUrgency : normalUrgency) } };
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << QStringLiteral("Paxendo 업로드") << 0U << QStringLiteral("com.paxendo.stowline")
         << title << text << QStringList() << hints << (urgent ? 0 : -1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [done](QDBusPendingCallWatcher *finished) {
            // The reply carries the notification's id; a timeout, a missing service and a refused
            // call all arrive as errors, and so as false.
            const QDBusPendingReply<uint> reply = *finished;
            finished->deleteLater();
            done(!reply.isError());
        });
}

} // namespace DesktopNotification
