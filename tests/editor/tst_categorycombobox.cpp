/*
 * Checks CategoryComboBox against the categories that SiteDB delivers. Database and box contents
 * are both turned into lists of name and code pairs, so one comparison covers names, codes and
 * order. A signal spy then shows what each step announced: filling a new box is silent, while a
 * user choice or a reload of a box tied to an item is told. The expected names and codes are fixed
 * in the tests, so they depend on the entries of site.db.
 */
#include "editor/categorycombobox.h"

#include "data/sitedb.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>
#include <QWheelEvent>

// The signal passes both types as arguments; they must be metatypes so that the spy can store them
// and told() can read them back.
Q_DECLARE_METATYPE(QStandardItem *)
Q_DECLARE_METATYPE(CategoryType)

namespace {

const QString paxendo = QStringLiteral("Paxendo");

using Rows = QList<QPair<QString, QString>>;

Rows mainsInDatabase()
{
    Rows rows;
    // The callback holds a reference to the local list, so this relies on the rows being delivered
    // before the call returns.
    SiteDB::instance()->mainCategories(paxendo,
        [&rows](const QString &name, const QString &code) { rows << qMakePair(name, code); });
    return rows;
}

Rows subsInDatabase(const QString &main)
{
    Rows rows;
    SiteDB::instance()->subCategories(paxendo, main,
        [&rows](const QString &name, const QString &code) { rows << qMakePair(name, code); });
    return rows;
}

Rows rowsOf(const QComboBox &combo)
{
    Rows rows;
    for (int i = 0; i < combo.count(); ++i)
        rows << qMakePair(combo.itemText(i), combo.itemData(i, Qt::UserRole).toString());
    return rows;
}

// What the signals said: "kind:name:code" per emission, for the expected item.
QStringList told(const QSignalSpy &spy, QStandardItem *item)
{
    QStringList calls;
    for (const QList<QVariant> &call : spy) {
        // A wrong item adds an entry of its own, so the comparison with the expected list fails
        // even if name and code are right.
        if (call.at(0).value<QStandardItem *>() != item)
            calls << QStringLiteral("foreign item");
        // The kind is written as its number, so the expected strings starting with "1:" stand for
        // SubCategory. The last two values are filled in by one call, so a percent sign in a name
        // is not taken for a placeholder.
        calls << QStringLiteral("%1:%2:%3")
                     .arg(call.at(1).value<CategoryType>())
                     .arg(call.at(2).toString(), call.at(3).toString());
    }
    return calls;
}

} // namespace

// The category boxes of the content rows and of the default setup view.
class tst_CategoryComboBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void rowBoxShowsTheNamedEntrySilently_data();
    void rowBoxShowsTheNamedEntrySilently();
    void rowBoxTellsAUserChoice();
    void rowBoxTextIsARightAlignedLabel();
    void clickOnTheTextOpensTheList();
    void reloadTellsTheFirstEntryThenTheChosenOne_data();
    void reloadTellsTheFirstEntryThenTheChosenOne();
    void wheelIsLeftToTheParent();
    void plainBoxIsFilledOnlyByReloads();
    void unknownMainCategoryGivesAnEmptySilentSubBox();

private:
    // The boxes get just the address of this item. It belongs to the test object and outlives
    // them, as they are locals of the test functions.
    QStandardItem m_item;
};

void tst_CategoryComboBox::initTestCase()
{
    qRegisterMetaType<QStandardItem *>();
    qRegisterMetaType<CategoryType>();
    QVERIFY2(mainsInDatabase().size() > 3, "site.db beside the test has the categories");
}

void tst_CategoryComboBox::rowBoxShowsTheNamedEntrySilently_data()
{
    QTest::addColumn<CategoryType>("kind");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("code");
    QTest::newRow("main") << MainCategory << "드라마"
                          << ""
                          << "드라마"
                          << "02";
    QTest::newRow("absent main shows the first") << MainCategory << "없는분류"
                                                 << ""
                                                 << "영화"
                                                 << "01";
    QTest::newRow("sub") << SubCategory << "영화"
                         << "외국영화"
                         << "외국영화"
                         << "0103";
    // This sub category name is not found under the given main category, so the box falls back to
    // the first entry, 0201.
    QTest::newRow("absent sub shows the first") << SubCategory << "드라마"
                                                << "최신/미개봉"
                                                << "한국드라마"
                                                << "0201";
}

void tst_CategoryComboBox::rowBoxShowsTheNamedEntrySilently()
{
    QFETCH(CategoryType, kind);
    QFETCH(QString, main);
    QFETCH(QString, sub);
    QFETCH(QString, shown);
    QFETCH(QString, code);

    CategoryComboBox box(&m_item, kind, main, sub);
    QSignalSpy spy(&box, &CategoryComboBox::fireCategoryChanged);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(rowsOf(box), kind == MainCategory ? mainsInDatabase() : subsInDatabase(main));
    QCOMPARE(box.currentText(), shown);
    QCOMPARE(box.currentData(Qt::UserRole).toString(), code);
    QCOMPARE(box.maxVisibleItems(), 20);
    QCOMPARE(box.parent(), nullptr);
    // The spy was connected after construction, so this covers showing the box; a signal here
    // would look like a user's choice.
    QCOMPARE(spy.count(), 0);
}

void tst_CategoryComboBox::rowBoxTellsAUserChoice()
{
    CategoryComboBox box(&m_item, SubCategory, QStringLiteral("영화"), QString());
    QSignalSpy spy(&box, &CategoryComboBox::fireCategoryChanged);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    box.setFocus();
    // Without a name the box starts at its first entry, so one step down reaches the second, 0102,
    // and must be told exactly once.
    QTest::keyClick(&box, Qt::Key_Down);

    QCOMPARE(told(spy, &m_item), QStringList({ QStringLiteral("1:한국영화:0102") }));
}

void tst_CategoryComboBox::rowBoxTextIsARightAlignedLabel()
{
    CategoryComboBox box(&m_item, MainCategory, QStringLiteral("애니"), QString());
    QLineEdit *edit = box.lineEdit();
    QVERIFY(edit);

    // Selecting on purpose shows that the box drops a selection again, so its text behaves like a
    // label.
    edit->selectAll();

    QVERIFY(edit->isReadOnly());
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->text(), QStringLiteral("애니"));
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(edit->textMargins().right(), 0);
    for (int i = 0; i < box.count(); ++i)
        QCOMPARE(
            box.itemData(i, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void tst_CategoryComboBox::clickOnTheTextOpensTheList()
{
    CategoryComboBox box(&m_item, MainCategory, QStringLiteral("영화"), QString());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // The click goes to the line edit, which covers the text and receives the mouse event instead
    // of the box. The list may open with a delay, hence the waiting check below.
    QTest::mouseClick(box.lineEdit(), Qt::LeftButton);

    QTRY_VERIFY(box.view()->isVisible());
    box.hidePopup();
}

void tst_CategoryComboBox::reloadTellsTheFirstEntryThenTheChosenOne_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("no name: the first sub category")
        << QString() << QStringList { QStringLiteral("1:한국드라마:0201") };
    QTest::newRow("a later name: first, then that one")
        << "일본드라마"
        << QStringList { QStringLiteral("1:한국드라마:0201"), QStringLiteral("1:일본드라마:0203") };
}

void tst_CategoryComboBox::reloadTellsTheFirstEntryThenTheChosenOne()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, emitted);
    CategoryComboBox box(&m_item, SubCategory, QStringLiteral("영화"), QStringLiteral("한국영화"));
    QSignalSpy spy(&box, &CategoryComboBox::fireCategoryChanged);

    // The box moves from one main category to another. Refilling tells the first entry, 0201, and
    // a later name then causes a second signal, here 0203, so a listener has to cope with the
    // intermediate value.
    box.reloadSubCategories(QStringLiteral("드라마"), selected);

    QCOMPARE(rowsOf(box), subsInDatabase(QStringLiteral("드라마")));
    QCOMPARE(told(spy, &m_item), emitted);
}

void tst_CategoryComboBox::wheelIsLeftToTheParent()
{
    CategoryComboBox box(&m_item, MainCategory, QStringLiteral("드라마"), QString());
    QSignalSpy spy(&box, &CategoryComboBox::fireCategoryChanged);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    const QPoint inside = box.rect().center();
    // The box starts on code 02, the second entry, so a turn in either direction would have room
    // to change it. The turns do not cancel out: a handled sequence would end one step away from
    // the start.
    for (const int delta : { -120, 120, -120 }) {
        QWheelEvent turn(inside, box.mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &turn);
        // Ignored, so a real wheel turn goes on to the list under the box.
        QVERIFY(!turn.isAccepted());
    }

    QCOMPARE(box.currentText(), QStringLiteral("드라마"));
    QCOMPARE(spy.count(), 0);
}

void tst_CategoryComboBox::plainBoxIsFilledOnlyByReloads()
{
    CategoryComboBox box;
    QSignalSpy spy(&box, &CategoryComboBox::fireCategoryChanged);
    QCOMPARE(box.count(), 0);
    QVERIFY(!box.lineEdit());
    QCOMPARE(box.maxVisibleItems(), 20);

    box.reloadMainCategories(QStringLiteral("음악"));

    QCOMPARE(rowsOf(box), mainsInDatabase());
    QCOMPARE(box.currentText(), QStringLiteral("음악"));
    // Right alignment belongs to the boxes of the content rows; a plain box leaves the role unset.
    QVERIFY(!box.itemData(0, Qt::TextAlignmentRole).isValid());

    // The same box now takes sub categories, and the comparison below shows that the main
    // categories were replaced, not added to. Without an item both reloads stay silent.
    box.reloadSubCategories(QStringLiteral("음악"), QString());

    QCOMPARE(rowsOf(box), subsInDatabase(QStringLiteral("음악")));
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(spy.count(), 0);
}

void tst_CategoryComboBox::unknownMainCategoryGivesAnEmptySilentSubBox()
{
    CategoryComboBox box(&m_item, SubCategory, QStringLiteral("영화"), QString());
    QSignalSpy spy(&box, &CategoryComboBox::fireCategoryChanged);

    // There is no first entry to fall back to, so nothing is announced, although this box has an
    // item and would tell a reload that finds entries.
    box.reloadSubCategories(QStringLiteral("없는분류"), QStringLiteral("한국영화"));

    QCOMPARE(box.count(), 0);
    QCOMPARE(spy.count(), 0);
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(tst_CategoryComboBox)
#include "tst_categorycombobox.moc"
