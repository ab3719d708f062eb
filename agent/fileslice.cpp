/*
 * Presents a byte range of a file as a device whose positions start at 0. For a slice from 100 of
 * length 50, position 30 seeks to 130 and reads at most 20 bytes.
 */
#include "agent/fileslice.h"

#include <algorithm>

FileSlice::FileSlice(const QString &path, qint64 from, qint64 length, QObject *parent)
    : QIODevice(parent)
    , m_file(path)
    , m_from(from)
    , m_length(length)
{
}

bool FileSlice::open(OpenMode mode)
{
    if ((mode & WriteOnly) || !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    if (m_file.size() < m_from + m_length) {
        m_file.close();
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

void FileSlice::close()
{
    QIODevice::close();
    m_file.close();
}

qint64 FileSlice::readData(char *data, qint64 maxSize)
{
    const qint64 left = m_length - pos();
    // The window ends here even where the file goes on.
    if (left <= 0)
        return -1;
    if (!m_file.seek(m_from + pos()))
        return -1;
    return m_file.read(data, std::min(left, maxSize));
}
