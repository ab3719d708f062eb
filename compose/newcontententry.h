#pragma once

#include "data/contentdata.h"

#include <QSharedPointer>
#include <QString>

// The site whose rows of the category database name the categories.
extern const QString categorySite;

// A new entry for a chosen or dropped path, from the stored defaults: the
// title from the path's name between the stored header and footer, the
// default categories with their codes from the category database, the adult
// flag and the title items. Its files are not scanned yet. GUI thread only
// (the category database is read).
QSharedPointer<CONTENT_DATA> newContentEntry(const QString &path);

// The title of a new entry for path: the base name of a file (without its
// last extension) or the last component of anything else, with the simplified
// header and footer joined without blanks.
QString newEntryTitle(const QString &path);

// After the scan: appends the stored content header to the description when
// that option is on.
void appendContentHeader(CONTENT_DATA &content);

// Whether a main or sub category name marks adult content ("성인").
bool isAdultCategory(const QString &cateName);

// Whether a main category is the adult one itself, which makes the entry
// adult with no choice left.
bool isAdultMainCategory(const QString &mainCateName);
