#include "compose/elidedtext.h"

#include <QFontMetrics>

namespace {

// The number of code units of the text's start one character longer or
// shorter than kept, never splitting a surrogate pair.
int longer(const QString &text, int kept)
{
    return kept + (text.at(kept).isHighSurrogate() && kept + 1 < text.size() ? 2 : 1);
}

int shorter(const QString &text, int kept)
{
    return kept - (kept >= 2 && text.at(kept - 2).isHighSurrogate() ? 2 : 1);
}

} // namespace

QString elidedText(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString marker = QStringLiteral("...");
    if (metrics.horizontalAdvance(marker) > width)
        return QString();
    const auto fits
        = [&](int kept) { return metrics.horizontalAdvance(text.left(kept) + marker) <= width; };
    // The cut made for the narrower ellipsis character is close: move from
    // there to the longest start that fits beside the full stops.
    int kept = qBound(0, metrics.elidedText(text, Qt::ElideRight, width).size() - 1, text.size());
    if (kept > 0 && kept < text.size() && text.at(kept).isLowSurrogate())
        --kept;
    while (kept > 0 && !fits(kept))
        kept = shorter(text, kept);
    while (kept < text.size() && fits(longer(text, kept)))
        kept = longer(text, kept);
    return text.left(kept) + marker;
}
