/*
 * Tells the frameless windows how thick their border is, from the scale of the window, and which
 * accent colour applies where, from the registry. No value is kept between calls, so each answer
 * is worked out anew.
 */
#include "frame/utilities.h"

#include <QGuiApplication>
#include <QOperatingSystemVersion>
#include <QPalette>
#include <QSettings>

// Reads what Windows shows in its personalisation settings; the registry
// values are the ones the desktop window manager itself keeps.
namespace {

const char dwmKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\DWM";
const char personalizeKey[]
    = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

bool registryFlag(const char *key, const char *name)
{
    return QSettings(QLatin1String(key), QSettings::NativeFormat)
               .value(QLatin1String(name), 0)
               .toInt()
        != 0;
}

} // namespace

namespace Utilities {

// One pixel at 96 dpi, scaled with the window's screen.
int getWindowVisibleFrameBorderThickness(WId windowId)
{
    const QList<QWindow *> windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        // winId() would create a native window that does not exist yet, so handle() is tested
        // first.
        if (window->handle() && window->winId() == windowId)
            return qMax(1, qRound(window->devicePixelRatio()));
    }
    return 1;
}

bool isWin11OrGreater()
{
    // Windows 11 still reports itself as version 10.0; its builds start at 22000.
    return QOperatingSystemVersion::current()
        >= QOperatingSystemVersion(QOperatingSystemVersion::Windows, 10, 0, 22000);
}

QColor getColorizationColor()
{
    bool ok = false;
    const QRgb argb = QSettings(QLatin1String(dwmKey), QSettings::NativeFormat)
                          .value(QStringLiteral("ColorizationColor"))
                          .toUInt(&ok);
    if (!ok)
        return QGuiApplication::palette().color(QPalette::Highlight);
    // The alpha byte is dropped, so the colour is opaque.
    return QColor::fromRgb(qRed(argb), qGreen(argb), qBlue(argb));
}

ColorizationArea getColorizationArea()
{
    // The flags form the enum's value as two bits: the first alone gives 2, TitleBarWindowBorder,
    // and both give 3, AllAreas. A missing registry value counts as 0.
    const int area = (registryFlag(dwmKey, "ColorPrevalence") ? 2 : 0)
        + (registryFlag(personalizeKey, "ColorPrevalence") ? 1 : 0);
    return static_cast<ColorizationArea>(area);
}

} // namespace Utilities
