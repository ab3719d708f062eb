#pragma once

#include "data/entrydata.h"

#include <QSharedPointer>

class QStandardItem;

// A new content record with its own row item (not yet in any model), as a
// content list row carries it.
QSharedPointer<CONTENT_DATA> newContentRecord();

// The record a row item carries; null for a null item or an item that carries
// anything else.
QSharedPointer<CONTENT_DATA> contentOf(const QStandardItem *item);
QSharedPointer<FILE_DATA> fileOf(const QStandardItem *item);
