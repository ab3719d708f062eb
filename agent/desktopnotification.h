#pragma once

#include <QString>

#include <functional>

class QObject;

// A notice through the desktop's notification service: on Unix the session
// bus's org.freedesktop.Notifications (Notify, through QtDBus), which every
// common desktop provides. Where there is none, done hears false and the
// caller falls back to its tray balloon.
namespace DesktopNotification {

// Sends the notice without waiting; done runs later in context's thread,
// true once the service has taken it. Urgent notices (failures) ask the
// service to keep them until the user has seen them.
void send(const QString &title, const QString &text, bool urgent, QObject *context,
    const std::function<void(bool sent)> &done);

} // namespace DesktopNotification
