/*
 * Parses the trimmed address and rebuilds the result from the parsed form, so the caller never
 * receives the raw input text.
 */
#include "editor/htmlimageaddress.h"

#include <QUrl>

QString htmlImageAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
}
