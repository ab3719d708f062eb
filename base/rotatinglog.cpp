/*
 * Keeps a running byte count of the current log file and compares it with the cap before each
 * write. When the next line would not fit, the files are shifted by one number and the same path
 * is opened afresh.
 */
#include "base/rotatinglog.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerOnlyFolder
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString aside(const QString &path, int number)
{
    return path + QLatin1Char('.') + QString::number(number);
}

} // namespace

// A cap below 1 becomes 1 and a negative number of kept files becomes 0.
RotatingLog::RotatingLog(const QString &path, qint64 capBytes, int keptFiles)
    : m_file(path)
    , m_cap(qMax<qint64>(1, capBytes))
    , m_kept(qMax(0, keptFiles))
{
}

bool RotatingLog::open(QString &error)
{
    const QString folder = QFileInfo(m_file.fileName()).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnlyFolder)) {
        error = QStringLiteral("log folder %1 cannot be made owner-only").arg(folder);
        return false;
    }
    if (!openFile()) {
        error = m_file.errorString();
        return false;
    }
    return true;
}

// A file left by an earlier version with wider permissions is narrowed too.
bool RotatingLog::openFile()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    m_file.setPermissions(ownerOnlyFile);
    // Bytes from earlier runs count towards the cap, since the file is opened for appending.
    m_size = m_file.size();
    return true;
}

void RotatingLog::write(const QByteArray &line)
{
    if (!m_file.isOpen())
        return;
    const QByteArray text = line.left(int(qMin<qint64>(line.size(), m_cap)));
    if (m_size + text.size() > m_cap)
        rotate();
    // rotate() may fail to reopen the file; the line is then dropped.
    if (!m_file.isOpen())
        return;
    const qint64 written = m_file.write(text);
    if (written > 0)
        m_size += written;
}

void RotatingLog::rotate()
{
    m_file.close();
    const QString path = m_file.fileName();
    if (m_kept == 0) {
        QFile::remove(path);
    } else {
        QFile::remove(aside(path, m_kept));
        // Works from the highest number down, because QFile::rename does not overwrite. With three
        // kept, .3 is removed, .2 becomes .3 and .1 becomes .2.
        for (int number = m_kept - 1; number >= 1; --number)
            QFile::rename(aside(path, number), aside(path, number + 1));
        QFile::rename(path, aside(path, 1));
    }
    openFile();
}
