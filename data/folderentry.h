#pragma once

#include <QString>
#include <QVector>

// One entry of a folder listing, with what the content scan needs to know of
// it. Links are followed: a link to a folder is a folder, a link to a file a file.
struct FolderEntry {
    enum Kind { Folder, File, Other };

    QString name;
    Kind kind = Other;
    bool isLink = false; // a symbolic link or junction, whatever it points to
    bool nameReadable = true; // false when the name's bytes do not decode to it and back
    qint64 size = 0; // files only

    // The entries of folder except "." and "..", hidden and system ones
    // included: folders first, then by name, case-sensitive. Empty when the
    // folder cannot be read, and then *readable (when given) is false.
    static QVector<FolderEntry> list(const QString &folder, bool *readable = nullptr);

private:
    // The entries in the order the file system gives them (per platform).
    static QVector<FolderEntry> read(const QString &folder, bool &readable);
};
