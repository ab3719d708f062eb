/*
 * Sorts what the platform's read() returns, so the listing order does not depend on the file
 * system.
 */
#include "data/folderentry.h"

#include <algorithm>

QVector<FolderEntry> FolderEntry::list(const QString &folder, bool *readable)
{
    bool opened = false;
    QVector<FolderEntry> entries = read(folder, opened);
    if (readable)
        *readable = opened;
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        // Only folders are set apart; File and Other entries are mixed by name.
        if ((a.kind == Folder) != (b.kind == Folder))
            return a.kind == Folder;
        return a.name < b.name;
    });
    return entries;
}
