/*
 * Opens and stamps the file with POSIX calls. The type check uses fstat() on the open descriptor,
 * which m_file then takes over, so check and reads concern the same file.
 */
#include "agent/uploadsource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LocalFileMap::Outcome UploadSource::openNative(const QString &path)
{
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // ENOTDIR means a folder in the path is no longer a folder, so the file counts as gone too.
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR ? LocalFileMap::Outcome::Vanished
                                                   : LocalFileMap::Outcome::Unreadable;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return LocalFileMap::Outcome::NotRegular;
    }
    // On success m_file owns the descriptor and closes it; on failure it must be closed here.
    if (!m_file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
            QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return LocalFileMap::Outcome::Unreadable;
    }
    return LocalFileMap::Outcome::Found;
}

bool UploadSource::stamp(Stamp &stamp) const
{
    struct stat status;
    if (::fstat(m_file.handle(), &status) != 0)
        return false;
    stamp.size = status.st_size;
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}
