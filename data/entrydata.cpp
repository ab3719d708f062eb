#include "data/entrydata.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QVariant>

namespace {

template <typename Record> QSharedPointer<Record> recordOf(const QStandardItem *item)
{
    if (!item)
        return {};
    QVariant value = item->data(EntryDataRole);
    const int type = qMetaTypeId<QSharedPointer<Record>>();
    if (value.userType() == type || value.convert(type))
        return value.value<QSharedPointer<Record>>();
    return {};
}

} // namespace

void registerEntryMetaTypes()
{
    qRegisterMetaType<QSharedPointer<CONTENT_DATA>>("QSharedPointer<CONTENT_DATA>");
    qRegisterMetaType<QSharedPointer<FILE_DATA>>("QSharedPointer<FILE_DATA>");
}

Q_COREAPP_STARTUP_FUNCTION(registerEntryMetaTypes)

QSharedPointer<CONTENT_DATA> contentOf(const QStandardItem *item)
{
    return recordOf<CONTENT_DATA>(item);
}

QSharedPointer<FILE_DATA> fileOf(const QStandardItem *item)
{
    return recordOf<FILE_DATA>(item);
}
