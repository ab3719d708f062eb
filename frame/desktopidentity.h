#pragma once

#include <QString>

// Tells the desktop which launcher, icon and name a program's windows belong
// to. Without it the window class and the accessible name of the application
// are the settings store's internal application name, which no launcher
// carries.
namespace DesktopIdentity {

// desktopFile: the launcher's file name without ".desktop"; windowClass: the
// window class its launcher names (StartupWMClass); name: what screen readers
// call the application. Once the application object exists, before any window.
void identify(const QString &desktopFile, const QString &windowClass, const QString &name);

// The platform part, in desktopidentity_unix.cpp and desktopidentity_win.cpp:
// makes name the class of the program's windows for the window system.
void setWindowClass(const QString &name);

} // namespace DesktopIdentity
