/*
 * Keeps the paths of an entry as slices of one text: an offset in m_ends closes each slice, and
 * the offset before it opens it. Inserting or removing a file therefore shifts every later offset,
 * while m_sizes stays in step by index. The top bit of an offset marks a path stored whole, which
 * tells path() whether to put the folder back in front.
 */
#include "data/filelist.h"

#include <algorithm>

QString FileList::path(int i) const
{
    if (isWhole(i))
        return text(i);
    return m_folder + text(i);
}

QString FileList::text(int i) const
{
    const int from = start(i);
    if (m_isWide)
        return m_wide.mid(from, end(i) - from);
    return QString::fromLatin1(m_narrow.constData() + from, end(i) - from);
}

void FileList::insertText(int at, const QStringRef &piece)
{
    const auto beyondLatin1 = [](QChar c) { return c.unicode() > 0xff; };
    // The first character above 0xff moves all earlier text to UTF-16. Offsets count characters,
    // and Latin-1 has one byte for each, so they stay valid.
    if (!m_isWide && std::any_of(piece.begin(), piece.end(), beyondLatin1)) {
        m_wide = QString::fromLatin1(m_narrow);
        m_narrow = QByteArray();
        m_isWide = true;
    }
    if (m_isWide)
        m_wide.insert(at, piece.constData(), piece.size());
    else
        m_narrow.insert(at, piece.toLatin1());
}

QString FileList::name(int i) const
{
    const QString piece = text(i);
    return piece.mid(piece.lastIndexOf(QLatin1Char('/')) + 1);
}

FILE_DATA FileList::at(int i) const
{
    return FILE_DATA { path(i), name(i), fileSize(i) };
}

void FileList::setFolder(const QString &folder)
{
    // Stored slices are relative to m_folder, so another folder would change the paths they stand
    // for.
    if (!isEmpty())
        return;
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

void FileList::insert(int i, const QString &path, qint64 bytes)
{
    // m_folder ends in "/", so with "/a/b/" the path "/a/bc/x" does not match and is kept whole.
    const bool below
        = !m_folder.isEmpty() && path.size() > m_folder.size() && path.startsWith(m_folder);
    const QStringRef piece = below ? path.midRef(m_folder.size()) : QStringRef(&path);
    const int at = start(i);
    insertText(at, piece);
    // With ends 3 and 7, inserting two characters at index 1 gives 3, 5, 9. Adding leaves the
    // wholePath bit alone while the text stays below 2^31 characters.
    for (int later = i; later < m_ends.size(); ++later)
        m_ends[later] += quint32(piece.size());
    m_ends.insert(i, quint32(at + piece.size()) | (below ? 0 : wholePath));
    m_sizes.insert(i, bytes);
}

void FileList::removeAt(int i)
{
    const int at = start(i);
    const int length = end(i) - at;
    if (m_isWide)
        m_wide.remove(at, length);
    else
        m_narrow.remove(at, length);
    m_ends.removeAt(i);
    m_sizes.removeAt(i);
    for (int later = i; later < m_ends.size(); ++later)
        m_ends[later] -= quint32(length);
}

void FileList::clear()
{
    // The folder is kept, but setFolder() can replace it again now.
    m_narrow.clear();
    m_wide.clear();
    m_isWide = false;
    m_ends.clear();
    m_sizes.clear();
}

void FileList::squeeze()
{
    m_narrow.squeeze();
    m_wide.squeeze();
    m_ends.squeeze();
    m_sizes.squeeze();
}
