#pragma once

#include <QString>

class QFontMetrics;

// The text as it fits into width: whole when it fits, else cut at its right
// end and marked with three full stops rather than the ellipsis character,
// which the site's fonts draw poorly. The marked text never exceeds width.
QString elidedText(const QFontMetrics &metrics, const QString &text, int width);
