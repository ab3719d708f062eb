#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

// One file of a content entry, as found by the scan. Shared by reference count
// between the entry's file list, the file list rows and the upload request.
struct FILE_DATA {
    QString path; // absolute, with forward slashes
    QString name; // file name with extension, no folder
    qint64 size = 0; // bytes, at scan time
};

Q_DECLARE_METATYPE(QSharedPointer<FILE_DATA>)
