/*
 * Splits an upload entry's text into its fields and finds the file name in its path.
 */
#include "agent/uploadentry.h"

#include <QStringList>

bool UploadEntry::parse(const QString &text, UploadEntry &entry)
{
    const QStringList fields = text.split(QStringLiteral("||"));
    if (fields.size() != 4)
        return false;
    bool ok = false;
    entry.base = fields.at(0);
    entry.size = fields.at(1).toLongLong(&ok);
    entry.path = fields.at(2);
    entry.fingerprint = fields.at(3);
    return ok && entry.size >= 0 && !entry.path.isEmpty();
}

QString UploadEntry::fileName() const
{
    // Without a separator both searches give -1, and mid(0) returns the whole path.
    const int cut
        = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}
