#pragma once

#include "data/filedata.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The files of one content entry, packed: the entry's folder once, every
// file's path below it in one shared text with an end offset each, and the
// sizes side by side. An entry of 100,000 files holds five allocations, not
// 300,000, and a file costs its relative path's characters and twelve bytes:
// one byte a character while every path is Latin-1, two once one is not.
// A file outside the folder keeps its whole path. Paths are absolute, with
// forward slashes, as the scan found them.
class FileList {
public:
    int size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    QString path(int i) const;
    // The file name with extension, no folder.
    QString name(int i) const;
    qint64 fileSize(int i) const { return m_sizes.at(i); }
    // The file's path, name and size, made on demand.
    FILE_DATA at(int i) const;

    // The folder the paths are kept relative to. Set only while the list is
    // empty; once it holds files, the folder stays as it is.
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);

    void append(const QString &path, qint64 bytes) { insert(size(), path, bytes); }
    void insert(int i, const QString &path, qint64 bytes);
    void removeAt(int i);
    void clear();
    // Gives back what growing by appends reserved beyond the files held.
    void squeeze();

private:
    int start(int i) const { return i == 0 ? 0 : int(m_ends.at(i - 1) & endMask); }
    int end(int i) const { return int(m_ends.at(i) & endMask); }
    bool isWhole(int i) const { return m_ends.at(i) & wholePath; }
    // The file's path below the folder, or its whole path.
    QString text(int i) const;
    void insertText(int at, const QStringRef &piece);

    static constexpr quint32 wholePath = 0x80000000u; // the text is the whole path
    static constexpr quint32 endMask = ~wholePath;

    QString m_folder; // ends with "/"; empty keeps every path whole
    // The texts of every file, one after the other: Latin-1 bytes while every
    // text fits, then UTF-16 for good.
    QByteArray m_narrow;
    QString m_wide;
    bool m_isWide = false;
    QVector<quint32> m_ends;
    QVector<qint64> m_sizes;
};
