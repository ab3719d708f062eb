#pragma once

#include <QSqlDatabase>
#include <QString>

// Copies what can still be read of a queue database into another one attached
// to the same connection. A damaged page makes every statement that reaches it
// fail, so the rows are read in id order and a run of rows that cannot be read
// is stepped over: the rows on a damaged page are lost, those around it kept.
namespace QueueSalvage {

// Copies the rows of table in the connection's database "from" into the same
// table of its database "into" (one of them attached); columns lists them,
// the integer key ("id", or "rowid" of a table without one) first. Returns
// how many rows were copied, or -1 when writing one failed.
int copyTable(QSqlDatabase &db, const QString &table, const QString &columns, const QString &from,
    const QString &into);

} // namespace QueueSalvage
