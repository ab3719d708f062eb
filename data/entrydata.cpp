/*
 * Takes shared record pointers back out of variants: both public readers go through one template,
 * which answers null for a value of a foreign type.
 */
#include "data/entrydata.h"

#include <QCoreApplication>

namespace {

template <typename Record> QSharedPointer<Record> recordOf(QVariant value)
{
    const int type = qMetaTypeId<QSharedPointer<Record>>();
    // convert() is tried only when the type differs; it changes the variant in place, which is why
    // value is taken as a copy.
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

QSharedPointer<CONTENT_DATA> contentFromVariant(const QVariant &value)
{
    return recordOf<CONTENT_DATA>(value);
}

QSharedPointer<FILE_DATA> fileFromVariant(const QVariant &value)
{
    return recordOf<FILE_DATA>(value);
}
