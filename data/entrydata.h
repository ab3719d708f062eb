#pragma once

#include "data/contentdata.h"
#include "data/filedata.h"

#include <QSharedPointer>
#include <Qt>

class QStandardItem;

// The item data role under which the column-0 item of a content or file list
// row carries its record.
constexpr int EntryDataRole = Qt::UserRole + 1;

// Registers the two record pointer types under their type names, so that
// variants and queued signals can carry them. Runs by itself at application
// start; calling it again is harmless.
void registerEntryMetaTypes();

// The record a row item carries; null for a null item or an item that carries
// anything else.
QSharedPointer<CONTENT_DATA> contentOf(const QStandardItem *item);
QSharedPointer<FILE_DATA> fileOf(const QStandardItem *item);
