#include "data/folderentry.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// Entries are examined relative to the open folder, as find(1) does: the
// kernel then looks up one name instead of walking the whole path per file,
// and folders need no call at all when the directory entry tells their type.

namespace {

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void takeKind(FolderEntry &entry, const struct stat &status)
{
    if (S_ISDIR(status.st_mode)) {
        entry.kind = FolderEntry::Folder;
    } else if (S_ISREG(status.st_mode)) {
        entry.kind = FolderEntry::File;
        entry.size = status.st_size;
    }
}

void describe(int folder, const dirent &found, FolderEntry &entry)
{
    struct stat status;
    switch (found.d_type) {
    case DT_DIR:
        entry.kind = FolderEntry::Folder;
        return;
    case DT_REG:
        break;
    case DT_LNK:
        entry.isLink = true;
        break;
    case DT_UNKNOWN: // file systems that leave the type to a stat call
        if (::fstatat(folder, found.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        entry.isLink = S_ISLNK(status.st_mode);
        if (!entry.isLink) {
            takeKind(entry, status);
            return;
        }
        break;
    default: // pipes, sockets, devices
        return;
    }
    if (::fstatat(folder, found.d_name, &status, 0) == 0)
        takeKind(entry, status);
}

} // namespace

QVector<FolderEntry> FolderEntry::read(const QString &folder, bool &readable)
{
    QVector<FolderEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        readable = false;
        return entries;
    }
    const int descriptor = ::dirfd(dir);
    // A folder that may be listed but not searched (read without execute
    // permission) gives names whose files cannot be looked at: it cannot be read.
    struct stat self;
    readable = ::fstatat(descriptor, ".", &self, 0) == 0;
    if (!readable) {
        ::closedir(dir);
        return entries;
    }
    while (const dirent *found = ::readdir(dir)) {
        if (isDotOrDotDot(found->d_name))
            continue;
        FolderEntry entry;
        entry.name = QFile::decodeName(found->d_name);
        // Bytes that are not text in the locale's encoding decode to replacement
        // characters, and the decoded name then names no file.
        entry.nameReadable = QFile::encodeName(entry.name) == found->d_name;
        describe(descriptor, *found, entry);
        entries.append(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}
