#pragma once

#include <QColor>
#include <QWindow>

// What the frameless windows ask of the platform about the frame they no
// longer get from the system: how thick its visible border is, whether the
// system draws that border itself, and the accent colour and where it applies.
namespace Utilities {

// The areas the system paints with its accent colour.
enum class ColorizationArea {
    NoArea = 0,
    StartMenuTaskBarActionCenter = 1,
    TitleBarWindowBorder = 2,
    AllAreas = 3
};

// Thickness in device pixels of the border the window draws around itself.
int getWindowVisibleFrameBorderThickness(WId windowId);

// True where the system draws the border of frameless windows itself.
bool isWin11OrGreater();

QColor getColorizationColor();

ColorizationArea getColorizationArea();

} // namespace Utilities
