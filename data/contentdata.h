#pragma once

#include "data/filelist.h"
#include "data/scanlimits.h"
#include "data/scanskip.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class QStandardItem;

// One post being composed: what the user set for it and the local files it
// will upload. Lives in memory only and is shared by reference count between
// the content list row, the detail editor, the dialogs and the registration.
struct CONTENT_DATA {
    // The column-0 item of the entry's content list row, made with the record
    // by newContentRecord() (frame/entryrow.h) and then owned by the content
    // list model, never by the record. Null for a record made here alone.
    QStandardItem *item = nullptr;
    QString path;
    QString title;
    qint32 titleColorIndex = 0;
    QString titleColor;
    bool titleBold = false;
    QString mainCateName;
    QString subCateName;
    QString mainCateCode;
    QString subCateCode;
    QString relPoster;
    QString posterImageUrl;
    QString relateIdx;
    QString keywords;
    bool hasPoster = false;
    bool isPrivate = false;
    bool isAdult = false;
    QString description;
    FileList files;
    // What the last scan left out of files (or of the description), in scan
    // order; ScanSkip::report(skipped) is the text to show the user.
    QList<ScanSkip> skipped;

    // Refills files from path (a file, or every file below a folder) and takes
    // the description from the "info.txt" beside the file or inside the folder.
    // Refills skipped too. Links are followed only while their target lies
    // inside the chosen folder; the limits bound the tree and the side file.
    void scanContentFiles();
    void scanContentFiles(const ScanLimits &limits);
    // Appends every file below folderPath, at any depth, in listing order, and
    // appends to skipped what it leaves out.
    void collectFolderFiles(const QString &folderPath);
};

Q_DECLARE_METATYPE(QSharedPointer<CONTENT_DATA>)
