#include "data/folderentry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

// The Windows listing already carries type and size of every entry, so the
// directory iterator costs no further call per file.
QVector<FolderEntry> FolderEntry::read(const QString &folder, bool &readable)
{
    QVector<FolderEntry> entries;
    readable = QDir(folder).isReadable();
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry entry;
        entry.name = info.fileName();
        entry.isLink = info.isSymLink() || info.isJunction();
        if (info.isDir()) {
            entry.kind = Folder;
        } else if (info.isFile()) {
            entry.kind = File;
            entry.size = info.size();
        }
        entries.append(std::move(entry));
    }
    return entries;
}
