/*
 * Drives a CustomCheckBox through the QCheckBox inside it and records fireAdultCheckChanged with a
 * signal spy. init() and cleanup() give each test function, and each data row, a fresh widget on
 * screen, while m_item lives as long as the test object, so its address can be compared with the
 * pointer the signal carries. One test sets states in code, the other clicks with the mouse.
 */
#include "editor/customcheckbox.h"

#include <QCheckBox>
#include <QLayout>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>

Q_DECLARE_METATYPE(QStandardItem *)

// The adult check box of a content row: it names the row's item with the
// new state, and only for a real choice.
class tst_CustomCheckBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tellsTheItemWithTheState_data();
    void tellsTheItemWithTheState();
    void clickTellsTheItemChecked();

private:
    QStandardItem m_item;
    CustomCheckBox *m_box = nullptr;
};

void tst_CustomCheckBox::initTestCase()
{
    // The spy looks up argument types at run time to store them as QVariant; the declaration above
    // by itself only makes value<QStandardItem *>() compile.
    qRegisterMetaType<QStandardItem *>();
}

void tst_CustomCheckBox::init()
{
    m_box = new CustomCheckBox(&m_item);
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
}

void tst_CustomCheckBox::cleanup()
{
    delete m_box;
    m_box = nullptr;
}

void tst_CustomCheckBox::tellsTheItemWithTheState_data()
{
    QTest::addColumn<Qt::CheckState>("start");
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<QList<bool>>("emitted");
    QTest::newRow("checked") << Qt::Unchecked << Qt::Checked << QList<bool> { true };
    QTest::newRow("unchecked") << Qt::Checked << Qt::Unchecked << QList<bool> { false };
    QTest::newRow("partially checked") << Qt::Checked << Qt::PartiallyChecked << QList<bool>();
    QTest::newRow("unchanged") << Qt::Checked << Qt::Checked << QList<bool>();
}

void tst_CustomCheckBox::tellsTheItemWithTheState()
{
    QFETCH(Qt::CheckState, start);
    QFETCH(Qt::CheckState, state);
    QFETCH(QList<bool>, emitted);
    m_box->checkBox()->setTristate(true);
    m_box->checkBox()->setCheckState(start);
    // The spy comes after the starting state is set, so a signal caused by going to start is not
    // counted.
    QSignalSpy spy(m_box, &CustomCheckBox::fireAdultCheckChanged);

    m_box->checkBox()->setCheckState(state);

    QList<bool> told;
    for (const QList<QVariant> &call : spy) {
        QCOMPARE(call.at(0).value<QStandardItem *>(), &m_item);
        told << call.at(1).toBool();
    }
    // Comparing whole lists checks the number of signals too: Checked to PartiallyChecked must
    // leave told empty, and Unchecked to Checked must give exactly { true }.
    QCOMPARE(told, emitted);
}

void tst_CustomCheckBox::clickTellsTheItemChecked()
{
    m_box->checkBox()->setChecked(false);
    QSignalSpy spy(m_box, &CustomCheckBox::fireAdultCheckChanged);

    QTest::mouseClick(m_box->checkBox(), Qt::LeftButton);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QStandardItem *>(), &m_item);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(m_box->layout()->contentsMargins().top(), 0);
    QCOMPARE(m_box->checkBox()->text(), QString());
}

QTEST_MAIN(tst_CustomCheckBox)
#include "tst_customcheckbox.moc"
