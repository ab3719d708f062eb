#include "data/folderentry.h"

#include <algorithm>

QVector<FolderEntry> FolderEntry::list(const QString &folder)
{
    QVector<FolderEntry> entries = read(folder);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) {
        if ((a.kind == Folder) != (b.kind == Folder))
            return a.kind == Folder;
        return a.name < b.name;
    });
    return entries;
}
