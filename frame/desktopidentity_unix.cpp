#include "frame/desktopidentity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace DesktopIdentity {

// The X window class of every window is the application name at the moment
// the first native window is made; Qt keeps it from then on. That name is
// the settings store's, so a window made under the desktop name fixes the
// class before any window of the program exists.
void setWindowClass(const QString &name)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QString storeName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    {
        QWindow first;
        first.create();
    }
    QCoreApplication::setApplicationName(storeName);
}

} // namespace DesktopIdentity
