/*
 * Checks the report built from a list of skipped paths and the text that goes with a skip reason.
 * The report cases build their list from a count alone, so the rows vary only in the number of
 * skips and the line bound.
 */
#include "data/scanskip.h"

#include <QMetaEnum>
#include <QSet>
#include <QTest>

// The text the user reads after adding an entry that the scan cut short.
class tst_ScanSkip : public QObject {
    Q_OBJECT

private slots:
    void report_data();
    void report();
    void everyReasonHasItsText();
};

void tst_ScanSkip::report_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("expected");

    const QString pipe = QStringLiteral(": 일반 파일이 아니라서 넣지 않았습니다.");
    QTest::newRow("nothing left out, nothing to say") << 0 << 20 << QStringList();
    QTest::newRow("every path within the line bound")
        << 2 << 20
        << QStringList { QStringLiteral("파일을 찾는 중 다음 2개 항목을 건너뛰었습니다."),
               "/x/0" + pipe, "/x/1" + pipe };
    // The bound counts path lines only: 5 skips with a bound of 2 give the heading, two paths and
    // a closing line for the other 5 - 2 = 3, four lines in all.
    QTest::newRow("paths past the line bound are counted")
        << 5 << 2
        << QStringList { QStringLiteral("파일을 찾는 중 다음 5개 항목을 건너뛰었습니다."),
               "/x/0" + pipe, "/x/1" + pipe, QStringLiteral("그 밖에 3개 더 있습니다.") };
}

void tst_ScanSkip::report()
{
    QFETCH(int, count);
    QFETCH(int, maxLines);
    QFETCH(QStringList, expected);
    QList<ScanSkip> skips;
    for (int i = 0; i < count; ++i)
        skips.append(ScanSkip { QStringLiteral("/x/%1").arg(i), ScanSkip::NotRegularFile });

    const QString text = ScanSkip::report(skips, maxLines);

    QCOMPARE(text, expected.join(QLatin1Char('\n')));
}

void tst_ScanSkip::everyReasonHasItsText()
{
    const QMetaEnum reasons = QMetaEnum::fromType<ScanSkip::Reason>();
    QSet<QString> texts;
    // Walks the enum through its meta-object, so a newly added reason is covered without a change
    // here.
    for (int i = 0; i < reasons.keyCount(); ++i) {
        const QString text = ScanSkip::reasonText(ScanSkip::Reason(reasons.value(i)));
        QVERIFY2(!text.isEmpty(), reasons.key(i));
        texts.insert(text);
    }
    // A set keeps equal texts once, so two reasons sharing a text would make it smaller than the
    // number of keys.
    QCOMPARE(texts.size(), reasons.keyCount());
}

QTEST_GUILESS_MAIN(tst_ScanSkip)
#include "tst_scanskip.moc"
