#include "handler/quoteargument.h"

#include <algorithm>

namespace {

bool needsQuotes(const QString &text)
{
    return text.isEmpty() || std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('"');
    });
}

} // namespace

// Backslashes are literal unless they come before a double quote; there they
// escape each other, so a run before a quote (or the closing quote) is doubled.
QString quoteArgument(const QString &text)
{
    if (!needsQuotes(text))
        return text;
    QString quoted(QLatin1Char('"'));
    int backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted += QString(2 * backslashes + 1, QLatin1Char('\\'));
        else
            quoted += QString(backslashes, QLatin1Char('\\'));
        quoted += c;
        backslashes = 0;
    }
    quoted += QString(2 * backslashes, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}
