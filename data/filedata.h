#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

// One file of a content entry, as found by the scan. The entry keeps its files
// packed (data/filelist.h) and makes one of these on demand, for a file list
// row that hands its file over.
struct FILE_DATA {
    QString path; // absolute, with forward slashes
    QString name; // file name with extension, no folder
    qint64 size = 0; // bytes, at scan time
};

Q_DECLARE_METATYPE(QSharedPointer<FILE_DATA>)
