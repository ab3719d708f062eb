#pragma once

#include "data/contentdata.h"

#include <QSharedPointer>
#include <QString>

// The site whose rows of the category database name the categories.
extern const QString categorySite;

class QSettings;

// What new entries take from the stored defaults and the category database,
// read once for all the entries of a drop. GUI thread only (the category
// database is read).
struct NewEntryDefaults {
    QString titleHeader; // simplified
    QString titleFooter; // simplified
    QString mainCateName;
    QString mainCateCode;
    QString subCateName;
    QString subCateCode;
    // The stored adult flag, or an adult main or sub category.
    bool isAdult = false;
    bool titleBold = false;
    qint32 titleColorIndex = 0;

    static NewEntryDefaults read();
};

// A new entry for a chosen or dropped path, from the defaults: the title
// from the path's name between the header and footer, the default
// categories with their codes, the adult flag and the title items. Its files
// are not scanned yet.
QSharedPointer<CONTENT_DATA> newContentEntry(const QString &path, const NewEntryDefaults &defaults);
// The same with the defaults read for this entry alone.
QSharedPointer<CONTENT_DATA> newContentEntry(const QString &path);

// The title of a new entry for path: the base name of a file (without its
// last extension) or the last component of anything else, with the simplified
// header and footer joined without blanks.
QString newEntryTitle(const QString &path);

// After the scan: appends the stored content header to the description when
// that option is on, as the store (one for a whole batch) holds it.
void appendContentHeader(CONTENT_DATA &content, const QSettings &store);
void appendContentHeader(CONTENT_DATA &content);

// Whether a main or sub category name marks adult content ("성인").
bool isAdultCategory(const QString &cateName);

// Whether a main category is the adult one itself, which makes the entry
// adult with no choice left.
bool isAdultMainCategory(const QString &mainCateName);
