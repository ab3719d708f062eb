/*
 * Opens the name first and judges the opened descriptor, so the checks and the later writes
 * concern the same file even if the name changes meanwhile.
 */
#include "update/privatefile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncates only after the checks: a link to another file must stay untouched.
bool claimOpenFile(int descriptor)
{
    // O_NOFOLLOW stops symbolic links alone; a hard link opens, but has an st_nlink of 2 or more.
    struct stat info = {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
        && info.st_uid == ::geteuid() && ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0
        && ::ftruncate(descriptor, 0) == 0;
}

} // namespace

bool openPrivateFile(QFile &file, const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    // Once opened, the QFile owns the descriptor; until then it must be closed by hand.
    if (claimOpenFile(descriptor)
        && file.open(
            descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    return false;
}
