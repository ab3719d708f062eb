#include "agent/desktopnotification.h"

#include <QTimer>

namespace DesktopNotification {

// Windows shows the tray balloon as its notification: there is no other service.
void send(const QString &, const QString &, bool, QObject *context,
    const std::function<void(bool sent)> &done)
{
    QTimer::singleShot(0, context, [done] { done(false); });
}

} // namespace DesktopNotification
