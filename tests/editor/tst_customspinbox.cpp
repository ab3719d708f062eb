/*
 * Checks a CustomSpinBox from three sides after each action: the value it returns, the number its
 * label shows and the values it emits. init() makes a new box for each data row, the row's start
 * value is set before a spy is attached, and then setValue() or a mouse click is the one action
 * recorded. emittedValues() turns the spy's record into a list that can be compared with the
 * row's.
 */
#include "editor/customspinbox.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the first argument of each emission in order, so one comparison covers how often the box
// told, and what.
QList<int> emittedValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values << call.at(0).toInt();
    return values;
}

} // namespace

// The 1 to 5 counter of snapshot pictures: clamping, and when it tells.
class tst_CustomSpinBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAtOne();
    void setValueClampsAndTells_data();
    void setValueClampsAndTells();
    void buttonsStepWithinTheRange_data();
    void buttonsStepWithinTheRange();

private:
    QString shownNumber() const;

    CustomSpinBox *m_box = nullptr;
};

void tst_CustomSpinBox::init()
{
    m_box = new CustomSpinBox;
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
}

void tst_CustomSpinBox::cleanup()
{
    delete m_box;
    m_box = nullptr;
}

QString tst_CustomSpinBox::shownNumber() const
{
    // The label is found by its object name, which the widget must therefore keep.
    return m_box->findChild<QLabel *>(QStringLiteral("numberLabel"))->text();
}

void tst_CustomSpinBox::startsAtOne()
{
    QCOMPARE(m_box->value(), 1);
    QCOMPARE(shownNumber(), QStringLiteral("1"));
    QCOMPARE(m_box->minimum(), 1);
    QCOMPARE(m_box->maximum(), 5);
    QCOMPARE(m_box->height(), 28);
}

void tst_CustomSpinBox::setValueClampsAndTells_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("above the maximum is lowered to it") << 3 << 9 << 5 << QList<int> { 5 };
    // The two ends differ: from 3, asking for 9 gives 5, but asking for 0 leaves 3 rather than
    // going to 1, and 3 is still emitted.
    QTest::newRow("below the minimum keeps the value and tells") << 3 << 0 << 3 << QList<int> { 3 };
    QTest::newRow("the current value tells nothing") << 3 << 3 << 3 << QList<int>();
    QTest::newRow("within the range") << 3 << 4 << 4 << QList<int> { 4 };
    QTest::newRow("the maximum at the maximum tells nothing") << 5 << 5 << 5 << QList<int>();
    // Silence depends on the number asked for, not on the result: at 5, asking for 5 emits
    // nothing, while 7 is lowered to 5 and emits 5 although the value stays.
    QTest::newRow("above the maximum at the maximum tells again")
        << 5 << 7 << 5 << QList<int> { 5 };
    QTest::newRow("negative") << 2 << -4 << 2 << QList<int> { 2 };
}

void tst_CustomSpinBox::setValueClampsAndTells()
{
    QFETCH(int, start);
    QFETCH(int, requested);
    QFETCH(int, value);
    QFETCH(QList<int>, emitted);
    m_box->setValue(start);
    QCOMPARE(m_box->value(), start);
    QSignalSpy spy(m_box, &CustomSpinBox::fireValuChange);

    m_box->setValue(requested);

    QCOMPARE(m_box->value(), value);
    QCOMPARE(shownNumber(), QString::number(value));
    QCOMPARE(emittedValues(spy), emitted);
}

void tst_CustomSpinBox::buttonsStepWithinTheRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("emitted");
    const QString plus = QStringLiteral("plushButton");
    const QString minus = QStringLiteral("minusButton");
    QTest::newRow("plus") << 3 << plus << 4 << QList<int> { 4 };
    QTest::newRow("minus") << 3 << minus << 2 << QList<int> { 2 };
    // Unlike setValue() with a number out of range, a button at its end of the range is silent.
    QTest::newRow("plus at the maximum") << 5 << plus << 5 << QList<int>();
    QTest::newRow("minus at the minimum") << 1 << minus << 1 << QList<int>();
}

void tst_CustomSpinBox::buttonsStepWithinTheRange()
{
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(int, value);
    QFETCH(QList<int>, emitted);
    m_box->setValue(start);
    QSignalSpy spy(m_box, &CustomSpinBox::fireValuChange);

    QTest::mouseClick(m_box->findChild<QPushButton *>(button), Qt::LeftButton);

    QCOMPARE(m_box->value(), value);
    QCOMPARE(shownNumber(), QString::number(value));
    QCOMPARE(emittedValues(spy), emitted);
}

QTEST_MAIN(tst_CustomSpinBox)
#include "tst_customspinbox.moc"
