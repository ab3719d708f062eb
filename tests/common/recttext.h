#pragma once

#include <QRect>
#include <QString>

// A rectangle as a failing check prints it: "x,y widthxheight".
inline QString textOf(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}
