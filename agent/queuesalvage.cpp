#include "agent/queuesalvage.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace QueueSalvage {

namespace {

    // Probing as far as any id goes: a damaged page may hold any number of rows.
    constexpr int maxProbes = 62;
    // Damaged stretches stepped over before the rest is given up: every step
    // costs some hundred look-ups.
    constexpr int maxSkips = 10000;

    // Whether the first row at or after id can be read whole (its id may lie
    // in a sound page and the rest of it in a damaged one); the row's id in
    // found (0: no such row).
    QString keyOf(const QString &columns)
    {
        return columns.section(QLatin1Char(','), 0, 0).trimmed();
    }

    bool readsFrom(
        QSqlDatabase &db, const QString &table, const QString &columns, qint64 id, qint64 &found)
    {
        QSqlQuery probe(db);
        probe.setForwardOnly(true);
        if (!probe.prepare(
                QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE %3 >= ? ORDER BY %3 LIMIT 1")
                    .arg(columns, table, keyOf(columns))))
            return false;
        probe.addBindValue(id);
        if (!probe.exec())
            return false;
        found = probe.next() ? probe.value(0).toLongLong() : 0;
        return !probe.lastError().isValid();
    }

    // The first id after `after` from which the table reads again, 0 when none does.
    qint64 nextReadable(
        QSqlDatabase &db, const QString &table, const QString &columns, qint64 after)
    {
        qint64 failed = after;
        qint64 reached = 0;
        qint64 found = 0;
        for (int i = 0; i < maxProbes && !reached; ++i) {
            const qint64 start = after + (qint64(1) << i);
            if (readsFrom(db, table, columns, start, found))
                reached = start;
            else
                failed = start;
        }
        // The smallest start that reads, so that few readable rows are passed over.
        while (reached - failed > 1) {
            const qint64 middle = failed + (reached - failed) / 2;
            qint64 at = 0;
            if (readsFrom(db, table, columns, middle, at)) {
                reached = middle;
                found = at;
            } else {
                failed = middle;
            }
        }
        return found;
    }

} // namespace

int copyTable(QSqlDatabase &db, const QString &table, const QString &columns, const QString &from,
    const QString &into)
{
    const QString source = from + QLatin1Char('.') + table;
    const int count = columns.count(QLatin1Char(',')) + 1;
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery read(db);
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE %3 > ? ORDER BY %3")
                     .arg(columns, source, keyOf(columns)));
    QSqlQuery write(db);
    if (!write.prepare(QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                           .arg(into, table, columns, marks.join(QLatin1Char(',')))))
        return -1;
    int copied = 0;
    qint64 last = 0;
    for (int skips = 0; skips <= maxSkips; ++skips) {
        read.addBindValue(last);
        if (read.exec()) {
            while (read.next()) {
                for (int i = 0; i < count; ++i)
                    write.addBindValue(read.value(i));
                if (!write.exec())
                    return -1;
                last = read.value(0).toLongLong();
                ++copied;
            }
        }
        const bool complete = !read.lastError().isValid();
        read.finish();
        if (complete)
            return copied;
        const qint64 next = nextReadable(db, source, columns, last);
        if (next == 0)
            return copied;
        // The row read whole by itself starts the next run; a run that fails
        // at its first row again goes on after it.
        last = next - 1 > last ? next - 1 : next;
    }
    return copied;
}

} // namespace QueueSalvage
