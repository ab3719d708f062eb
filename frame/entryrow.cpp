/*
 * Ties records to row items. newContentRecord() sets only the record's pointer to its item;
 * contentOf() finds nothing until the item's EntryDataRole is filled.
 */
#include "frame/entryrow.h"

#include <QStandardItem>

QSharedPointer<CONTENT_DATA> newContentRecord()
{
    auto content = QSharedPointer<CONTENT_DATA>::create();
    content->item = new QStandardItem;
    return content;
}

QSharedPointer<CONTENT_DATA> contentOf(const QStandardItem *item)
{
    return item ? contentFromVariant(item->data(EntryDataRole)) : nullptr;
}

QSharedPointer<FILE_DATA> fileOf(const QStandardItem *item)
{
    return item ? fileFromVariant(item->data(EntryDataRole)) : nullptr;
}
