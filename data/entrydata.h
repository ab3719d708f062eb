#pragma once

#include "data/contentdata.h"
#include "data/filedata.h"

#include <QSharedPointer>
#include <QVariant>
#include <Qt>

// The item data role under which the column-0 item of a content or file list
// row carries its record (the row helpers are in frame/entryrow.h).
constexpr int EntryDataRole = Qt::UserRole + 1;

// Registers the two record pointer types under their type names, so that
// variants and queued signals can carry them. Runs by itself at application
// start; calling it again is harmless.
void registerEntryMetaTypes();

// The record a row item's EntryDataRole value holds; null for anything else.
QSharedPointer<CONTENT_DATA> contentFromVariant(const QVariant &value);
QSharedPointer<FILE_DATA> fileFromVariant(const QVariant &value);
