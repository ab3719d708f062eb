/*
 * Vets a URL argument by length, control characters, validity and scheme, in that order. The first
 * test that fails supplies the Korean refusal text, and an empty result means that all passed.
 * Length comes first, so an oversized argument is never parsed or decoded.
 */
#include "handler/urlcheck.h"

#include "handler/handlercommandline.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

bool hasControlCharacter(const QString &text)
{
    // Other_Control is Unicode's Cc category: tab, line feed, NUL and U+007F to U+009F count, a
    // space does not.
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Percent-encoding hides control characters from a look at the raw text, so
// every part is looked at again as the URL's readers decode it.
bool hasDecodedControlCharacter(const QUrl &url)
{
    const QString parts[] = { url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded),
        url.host(QUrl::FullyDecoded), url.path(QUrl::FullyDecoded),
        url.fragment(QUrl::FullyDecoded) };
    if (std::any_of(std::begin(parts), std::end(parts), hasControlCharacter))
        return true;
    // Keys and values are checked after they are split and decoded: "item=a%0Ab" passes the raw
    // check, but its value holds a line feed here.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    return std::any_of(items.cbegin(), items.cend(), [](const QPair<QString, QString> &item) {
        return hasControlCharacter(item.first) || hasControlCharacter(item.second);
    });
}

} // namespace

QString urlRefusal(const QString &argument)
{
    if (argument.size() > maxHandlerUrlLength)
        return QStringLiteral("URL이 너무 깁니다 (%1자, 최대 %2자)")
            .arg(argument.size())
            .arg(maxHandlerUrlLength);
    const QUrl url(argument);
    if (hasControlCharacter(argument) || hasDecodedControlCharacter(url))
        return QStringLiteral("URL에 제어 문자가 있습니다");
    if (!url.isValid())
        return QStringLiteral("URL 형식이 올바르지 않습니다");
    if (url.scheme().compare(handlerScheme, Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1:// URL만 처리합니다").arg(handlerScheme);
    return QString();
}
