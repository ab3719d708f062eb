/*
 * Collects form parts in call order; each method leaves empty the fields its kind of part does not
 * use.
 */
#include "net/httpform.h"

void HttpForm::addField(const QByteArray &name, const QByteArray &value)
{
    m_parts.append({ name, value, QString(), QString(), QByteArray() });
}

void HttpForm::addFile(const QByteArray &name, const QString &fileName, const QByteArray &bytes,
    const QByteArray &contentType)
{
    m_parts.append({ name, bytes, QString(), fileName, contentType });
}

void HttpForm::addFileFromPath(const QByteArray &name, const QString &fileName, const QString &path,
    const QByteArray &contentType)
{
    // Path goes before fileName, as Part declares them: both are QString, so a swap would still
    // compile.
    m_parts.append({ name, QByteArray(), path, fileName, contentType });
}
