/*
 * Turns HTML into one line of plain text in three passes whose order matters. Hidden elements go
 * first, while their tags still mark where they end, then the remaining tags. Character references
 * are decoded last, so that "&lt;" becomes a visible less-than sign and cannot start a tag. The
 * final simplified() folds whitespace, including the spaces put in for tags, into single spaces.
 */
#include "site/htmltext.h"

#include <QRegularExpression>

namespace {

// Elements whose edges do not part the words around them.
const QStringList inlineTags = {
    QStringLiteral("a"),
    QStringLiteral("abbr"),
    QStringLiteral("b"),
    QStringLiteral("big"),
    QStringLiteral("cite"),
    QStringLiteral("code"),
    QStringLiteral("del"),
    QStringLiteral("em"),
    QStringLiteral("font"),
    QStringLiteral("i"),
    QStringLiteral("img"),
    QStringLiteral("ins"),
    QStringLiteral("label"),
    QStringLiteral("nobr"),
    QStringLiteral("q"),
    QStringLiteral("s"),
    QStringLiteral("small"),
    QStringLiteral("span"),
    QStringLiteral("strike"),
    QStringLiteral("strong"),
    QStringLiteral("sub"),
    QStringLiteral("sup"),
    QStringLiteral("tt"),
    QStringLiteral("u"),
};

QString withoutHiddenParts(const QString &html)
{
    // The back-reference lets a script end only at its own closing tag, and the lazy match keeps
    // the text between two comments. The \b spares longer names such as header.
    static const QRegularExpression hidden(
        QStringLiteral("<!--.*?-->|<(head|script|style|title)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return QString(html).remove(hidden);
}

// A "<" starts a tag only before a letter, "/", "!" or "?"; otherwise it is text.
QString withoutTags(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)?[^>]*>"));
    static const QRegularExpression tagStart(QStringLiteral("<[/!?A-Za-z]"));
    QString text;
    int from = 0;
    while (true) {
        const int start = html.indexOf(tagStart, from);
        const QRegularExpressionMatch match
            = start < 0 ? QRegularExpressionMatch() : tag.match(html, start);
        // Either no tag is left or a "<" is never closed; in both cases the rest is kept as text.
        if (!match.hasMatch() || match.capturedStart() != start) {
            text += html.midRef(from);
            return text;
        }
        text += html.midRef(from, start - from);
        // Words in neighbouring paragraphs stay apart, while a word partly in bold stays whole. A
        // doctype has no captured name, so it gives a space too.
        if (!inlineTags.contains(match.captured(2).toLower()))
            text += QLatin1Char(' ');
        from = match.capturedEnd();
    }
}

QString decodedReference(const QString &name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and values past the Unicode range give an empty string, which the
        // caller takes as not decodable.
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t character = code;
            return QString::fromUcs4(&character, 1);
        }
        return QString();
    }
    static const QHash<QString, QString> named = {
        { QStringLiteral("amp"), QStringLiteral("&") },
        { QStringLiteral("lt"), QStringLiteral("<") },
        { QStringLiteral("gt"), QStringLiteral(">") },
        { QStringLiteral("quot"), QStringLiteral("\"") },
        { QStringLiteral("apos"), QStringLiteral("'") },
        { QStringLiteral("nbsp"), QStringLiteral(" ") },
    };
    return named.value(name);
}

// Named references other than the common few, and malformed ones, stay as written.
QString withReferencesDecoded(const QString &text)
{
    // Seven decimal or six hex digits are enough for 1114111 (10FFFF) and cannot overflow a uint.
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]+);"));
    QString decoded;
    int from = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString character = decodedReference(match.captured(1));
        // from stays put, so the undecoded reference is copied along with the next piece of text.
        if (character.isEmpty())
            continue;
        // Decoded text is not scanned again: "&amp;lt;" becomes "&lt;" and stays so.
        decoded += text.midRef(from, match.capturedStart() - from) + character;
        from = match.capturedEnd();
    }
    decoded += text.midRef(from);
    return decoded;
}

} // namespace

QString htmlText(const QString &html)
{
    return withReferencesDecoded(withoutTags(withoutHiddenParts(html))).simplified();
}
