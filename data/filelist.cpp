#include "data/filelist.h"

QString FileList::path(int i) const
{
    if (isWhole(i))
        return text(i).toString();
    return m_folder + text(i);
}

QString FileList::name(int i) const
{
    const QStringRef piece = text(i);
    return piece.mid(piece.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

FILE_DATA FileList::at(int i) const
{
    return FILE_DATA { path(i), name(i), fileSize(i) };
}

void FileList::setFolder(const QString &folder)
{
    if (!isEmpty())
        return;
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

void FileList::insert(int i, const QString &path, qint64 bytes)
{
    const bool below
        = !m_folder.isEmpty() && path.size() > m_folder.size() && path.startsWith(m_folder);
    const QStringRef piece = below ? path.midRef(m_folder.size()) : QStringRef(&path);
    const int at = start(i);
    m_text.insert(at, piece.constData(), piece.size());
    for (int later = i; later < m_ends.size(); ++later)
        m_ends[later] += quint32(piece.size());
    m_ends.insert(i, quint32(at + piece.size()) | (below ? 0 : wholePath));
    m_sizes.insert(i, bytes);
}

void FileList::removeAt(int i)
{
    const int at = start(i);
    const int length = end(i) - at;
    m_text.remove(at, length);
    m_ends.removeAt(i);
    m_sizes.removeAt(i);
    for (int later = i; later < m_ends.size(); ++later)
        m_ends[later] -= quint32(length);
}

void FileList::clear()
{
    m_text.clear();
    m_ends.clear();
    m_sizes.clear();
}

void FileList::squeeze()
{
    m_text.squeeze();
    m_ends.squeeze();
    m_sizes.squeeze();
}
