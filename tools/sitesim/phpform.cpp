/*
 * Splits a form body once, in the constructor, into decoded key and value pairs; the lookups then
 * scan that list in order.
 */
#include "tools/sitesim/phpform.h"

namespace sitesim {

namespace {

    QString decoded(QByteArray text)
    {
        // "+" is replaced before the escapes are decoded, so an escaped plus survives: "a+b%2Bc"
        // becomes "a b+c".
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
    }

} // namespace

PhpForm::PhpForm(const QByteArray &body)
{
    for (const QByteArray &item : body.split('&')) {
        if (item.isEmpty())
            continue;
        // The first "=" splits: "a=b=c" gives "a" and "b=c".
        const int eq = item.indexOf('=');
        m_fields.append({ decoded(eq < 0 ? item : item.left(eq)),
            eq < 0 ? QString() : decoded(item.mid(eq + 1)) });
    }
}

bool PhpForm::has(const QString &key) const
{
    for (const auto &field : m_fields) {
        if (field.first == key)
            return true;
    }
    return false;
}

QString PhpForm::value(const QString &key) const
{
    return values(key).value(0);
}

QStringList PhpForm::values(const QString &key) const
{
    QStringList found;
    for (const auto &field : m_fields) {
        if (field.first == key)
            found.append(field.second);
    }
    return found;
}

} // namespace sitesim
