#include "agent/retryschedule.h"

#include <QTest>

// The waits between attempts: the growing default, the injected ones, and the end.
class tst_RetrySchedule : public QObject {
    Q_OBJECT

private slots:
    void waitsGrowThenRepeatThenEnd_data();
    void waitsGrowThenRepeatThenEnd();
};

void tst_RetrySchedule::waitsGrowThenRepeatThenEnd_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QList<int>>("expected"); // from attempt 0 on; -1 ends it

    QList<int> fallback { 0, 1000, 3000, 5000, 10000, 30000 };
    for (int i = 0; i < 60; ++i)
        fallback.append(60000);
    fallback.append(-1);
    QTest::newRow("default") << QByteArray() << fallback;
    QList<int> injected { 0, 10 };
    for (int i = 0; i < 60; ++i)
        injected.append(20);
    injected.append(-1);
    QTest::newRow("injected") << QByteArray("0,10,20") << injected;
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

QTEST_GUILESS_MAIN(tst_RetrySchedule)
#include "tst_retryschedule.moc"
