/*
 * Pins down how long RetrySchedule waits before an attempt: the nominal delays, built in or read
 * from the environment, the randomly spread waits made from them, and the reading of a Retry-After
 * value into milliseconds. In all three, -1 means there is no wait to use, while 0 means go at
 * once.
 */
#include "agent/retryschedule.h"

#include <QTest>

// The waits between attempts: the growing default, the injected ones, and the end.
class tst_RetrySchedule : public QObject {
    Q_OBJECT

private slots:
    void waitsGrowThenRepeatThenEnd_data();
    void waitsGrowThenRepeatThenEnd();
    void waitsAreSpreadAndHonourTheServer();
    void readsRetryAfter_data();
    void readsRetryAfter();
};

void tst_RetrySchedule::waitsGrowThenRepeatThenEnd_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QList<int>>("expected"); // from attempt 0 on; -1 ends it

    // Attempts 0 to 5 take these growing delays, attempts 6 to 65 take 60000 each, and attempt 66
    // gets -1.
    QList<int> fallback { 0, 1000, 3000, 5000, 10000, 30000 };
    for (int i = 0; i < 60; ++i)
        fallback.append(60000);
    fallback.append(-1);
    QTest::newRow("default") << QByteArray() << fallback;
    // The last listed value repeats in the same way: 20 for attempts 2 to 61, then -1 at attempt
    // 62.
    QList<int> injected { 0, 10 };
    for (int i = 0; i < 60; ++i)
        injected.append(20);
    injected.append(-1);
    QTest::newRow("injected") << QByteArray("0,10,20") << injected;
    // One bad item discards the whole list, including the readable 0 before it.
    QTest::newRow("unreadable falls back") << QByteArray("0,x") << fallback;
    QTest::newRow("negative falls back") << QByteArray("-5") << fallback;
}

void tst_RetrySchedule::waitsGrowThenRepeatThenEnd()
{
    QFETCH(QByteArray, environment);
    QFETCH(QList<int>, expected);

    qputenv("PAXENDO_AGENT_RETRY_MS", environment);
    const RetrySchedule schedule = RetrySchedule::fromEnvironment();
    QList<int> delays;
    for (int attempt = 0; attempt < expected.size(); ++attempt)
        delays.append(schedule.delayMs(attempt));
    QCOMPARE(delays, expected);
    QCOMPARE(schedule.delayMs(-1), -1);
}

// Many waits of one attempt: each within ±20 % of the schedule, and not all
// alike; the server's Retry-After is never shortened.
void tst_RetrySchedule::waitsAreSpreadAndHonourTheServer()
{
    const RetrySchedule schedule;
    const int nominal = schedule.delayMs(6);
    QCOMPARE(nominal, 60000);
    // Both extremes start outside the allowed 48000 to 72000, so the first wait replaces them.
    int lowest = nominal * 2;
    int highest = 0;
    for (int i = 0; i < 200; ++i) {
        const int wait = schedule.waitMs(6);
        QVERIFY2(wait >= nominal * 0.8 && wait <= nominal * 1.2, qPrintable(QString::number(wait)));
        lowest = qMin(lowest, wait);
        highest = qMax(highest, wait);
        // Attempt 0 has no delay of its own, so the server's 3000 decides; the spread only adds to
        // it, up to 20 %.
        const int asked = schedule.waitMs(0, 3000);
        QVERIFY2(asked >= 3000 && asked <= 3600, qPrintable(QString::number(asked)));
    }
    // The waits must fall below 54000 and rise above 66000 at least once each. With an even
    // spread, each side is a quarter of the range, so 200 draws practically cannot miss it.
    QVERIFY(lowest < nominal * 0.9);
    QVERIFY(highest > nominal * 1.1);
    QCOMPARE(schedule.waitMs(0), 0);
    QCOMPARE(schedule.waitMs(1000), -1);
    // A server's request does not prolong a schedule that has ended.
    QCOMPARE(schedule.waitMs(1000, 3000), -1);
}

void tst_RetrySchedule::readsRetryAfter_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    const int bound = RetrySchedule::maxRetryAfterMs;
    QTest::newRow("seconds") << QByteArray("3") << 3000;
    QTest::newRow("seconds with spaces") << QByteArray(" 120 ") << 120000;
    QTest::newRow("seconds past the bound") << QByteArray("86400") << bound;
    // Too large for a 64-bit integer, yet it must count as a long wait and not as unreadable.
    QTest::newRow("seconds past any number") << QByteArray("99999999999999999999") << bound;
    QTest::newRow("date ahead") << QByteArray("Mon, 21 Dec 2026 12:00:10 GMT") << 10000;
    // A moment already past allows an immediate attempt, so it gives 0 and not the -1 of an
    // unusable value.
    QTest::newRow("date past") << QByteArray("Mon, 21 Dec 2026 11:00:00 GMT") << 0;
    QTest::newRow("date far ahead") << QByteArray("Fri, 01 Jan 2100 00:00:00 GMT") << bound;
    QTest::newRow("absent") << QByteArray() << -1;
    QTest::newRow("negative") << QByteArray("-5") << -1;
    QTest::newRow("fraction") << QByteArray("1.5") << -1;
    QTest::newRow("not a date") << QByteArray("soon") << -1;
}

void tst_RetrySchedule::readsRetryAfter()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // A fixed present keeps the date rows independent of the clock: 12:00:10 is 10000 ms ahead.
    const QDateTime now(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC);
    QCOMPARE(RetrySchedule::retryAfterMs(value, now), expected);
}

QTEST_GUILESS_MAIN(tst_RetrySchedule)
#include "tst_retryschedule.moc"
