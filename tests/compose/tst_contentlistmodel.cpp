/*
 * Exercises ContentListModel over records that the test keeps shared pointers to, so each change
 * can be checked from both sides: in the model's cells and in the record. A test appends entries
 * from movieEntries(), acts through the model and then compares cells, records, items and signals.
 * Signal spies are made just before the action they count, so that setting up the model does not
 * add to the count.
 */
#include "compose/contentlistmodel.h"

#include "data/entrydata.h"
#include "frame/entryrow.h"

#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>

namespace {

// An entry as a drop makes it with the default categories.
QSharedPointer<CONTENT_DATA> movieEntry(const QString &title)
{
    auto content = newContentRecord();
    content->title = title;
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("01");
    content->subCateName = QStringLiteral("최신/미개봉");
    content->subCateCode = QStringLiteral("0101");
    return content;
}

// The entries share their categories and differ in the number in the title, which lets a
// comparison tell the rows apart.
QList<QSharedPointer<CONTENT_DATA>> movieEntries(int count)
{
    QList<QSharedPointer<CONTENT_DATA>> entries;
    for (int i = 0; i < count; ++i)
        entries << movieEntry(QStringLiteral("영화 %1").arg(i));
    return entries;
}

} // namespace

// The content list's model: rows over the records, the rules of the
// category and adult cells, and rows that go with their items.
class tst_ContentListModel : public QObject {
    Q_OBJECT

private slots:
    void entriesComeInOneInsertionChecked();
    void categoryCellsFollowTheDatabase_data();
    void categoryCellsFollowTheDatabase();
    void adultBoxIsLockedByTheAdultMainCategory();
    void removedRowsTakeTheirItems();
    void selectAllIsOneChange();
};

// Three entries must arrive as one insertion, and each row must then lead to its record and back
// again through the entry's item.
void tst_ContentListModel::entriesComeInOneInsertionChecked()
{
    ContentListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QList<QSharedPointer<CONTENT_DATA>> entries = movieEntries(3);

    model.append(entries);

    QCOMPARE(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so three entries in an empty model
    // give 0 and 2.
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(inserted.first().at(2).toInt(), 2);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model.content(row), entries.at(row));
        QCOMPARE(model.index(row, 0).data().toString(), entries.at(row)->title);
        QCOMPARE(model.index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The detail editor knows the entry by its item.
        QCOMPARE(contentOf(entries.at(row)->item), entries.at(row));
        QCOMPARE(model.rowOf(entries.at(row)->item), row);
    }
    // What the record holds now is what the row shows.
    entries.at(1)->title = QStringLiteral("바뀐 제목");
    // The title was changed without telling the model, so a copy taken at append() would show the
    // old one here.
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("바뀐 제목"));
    // An empty cell is still named for a screen reader.
    entries.at(2)->subCateName.clear();
    const QModelIndex sub = model.index(2, ContentListModel::SubCategoryColumn);
    QVERIFY(sub.data().toString().isEmpty());
    // The spoken text falls back to the column's name only when the cell is empty; the filled cell
    // of row 1 is read out by its own value.
    QCOMPARE(sub.data(Qt::AccessibleTextRole).toString(), QStringLiteral("소분류"));
    QCOMPARE(
        model.index(1, ContentListModel::SubCategoryColumn).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("최신/미개봉"));
}

// Each row describes one edit of an entry that starts with main code 01 and sub code 0101. The
// taken column is the result expected from setData(), and categories holds the four record fields
// after the edit.
void tst_ContentListModel::categoryCellsFollowTheDatabase_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("categories"); // main, main code, sub, sub code
    QTest::addColumn<bool>("adult");
    // A refused edit has to leave all four fields alone, not only the one that was edited.
    const QStringList unchanged { QStringLiteral("영화"), QStringLiteral("01"),
        QStringLiteral("최신/미개봉"), QStringLiteral("0101") };
    // Sub code 0101 does not belong under main 02, so changing the main cell must replace the sub
    // as well, here with 0201.
    QTest::newRow("main brings its first sub")
        << int(ContentListModel::MainCategoryColumn) << QStringLiteral("드라마") << true
        << QStringList { QStringLiteral("드라마"), QStringLiteral("02"),
               QStringLiteral("한국드라마"), QStringLiteral("0201") }
        << false;
    QTest::newRow("adult main makes the entry adult")
        << int(ContentListModel::MainCategoryColumn) << QStringLiteral("성인") << true
        << QStringList { QStringLiteral("성인"), QStringLiteral("12"), QStringLiteral("국내"),
               QStringLiteral("1201") }
        << true;
    QTest::newRow("sub of the main")
        << int(ContentListModel::SubCategoryColumn) << QStringLiteral("한국영화") << true
        << QStringList { QStringLiteral("영화"), QStringLiteral("01"), QStringLiteral("한국영화"),
               QStringLiteral("0102") }
        << false;
    QTest::newRow("unknown main refused")
        << int(ContentListModel::MainCategoryColumn) << QStringLiteral("없는분류") << false
        << unchanged << false;
    // This sub does exist, under main 02 as the first row shows, but the entry is in main 01. The
    // name has to be looked up within the entry's own main category.
    QTest::newRow("sub of another main refused")
        << int(ContentListModel::SubCategoryColumn) << QStringLiteral("한국드라마") << false
        << unchanged << false;
}

// Row 1 is edited and row 0 serves as the control: its category must be the same afterwards.
void tst_ContentListModel::categoryCellsFollowTheDatabase()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QFETCH(QStringList, categories);
    QFETCH(bool, adult);
    ContentListModel model;
    model.append(movieEntries(2));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setData(model.index(1, column), name, Qt::EditRole), taken);

    const CONTENT_DATA &content = *model.content(1);
    QCOMPARE(QStringList({ content.mainCateName, content.mainCateCode, content.subCateName,
                 content.subCateCode }),
        categories);
    QCOMPARE(content.isAdult, adult);
    QCOMPARE(
        model.index(1, ContentListModel::MainCategoryColumn).data().toString(), categories.at(0));
    QCOMPARE(model.index(1, ContentListModel::SubCategoryColumn)
                 .data(ContentListModel::CategoryCodeRole)
                 .toString(),
        categories.at(3));
    // An accepted edit must announce itself at least once, and a refused one must not emit
    // dataChanged at all.
    QCOMPARE(changed.isEmpty(), !taken);
    QCOMPARE(model.content(0)->mainCateName, QStringLiteral("영화"));
}

// Goes through the box's states in order: free to tick and untick, ticked and locked by the adult
// main category, then free again after the main category changes back.
void tst_ContentListModel::adultBoxIsLockedByTheAdultMainCategory()
{
    ContentListModel model;
    model.append(movieEntries(1));
    const QModelIndex adult = model.index(0, ContentListModel::AdultColumn);
    const QModelIndex main = model.index(0, ContentListModel::MainCategoryColumn);
    // Reads the model anew at each call. The index stays valid because no row is added or removed
    // in this test.
    const auto checked = [&adult] { return adult.data(Qt::CheckStateRole).toInt() == Qt::Checked; };

    QVERIFY(model.setData(adult, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.content(0)->isAdult && checked());
    QVERIFY(model.setData(adult, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.content(0)->isAdult && !checked());

    QVERIFY(model.setData(main, QStringLiteral("성인"), Qt::EditRole));
    QVERIFY(checked());
    QVERIFY(adult.data(ContentListModel::AdultLockedRole).toBool());
    QVERIFY(!(adult.flags() & Qt::ItemIsUserCheckable));
    // The missing flag only keeps views from offering the click; setData() has to refuse by itself
    // for callers that do not look at the flags.
    QVERIFY(!model.setData(adult, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.content(0)->isAdult);

    // Free again, and still checked, as the box was left.
    QVERIFY(model.setData(main, QStringLiteral("영화"), Qt::EditRole));
    QVERIFY(adult.flags() & Qt::ItemIsUserCheckable);
    QVERIFY(checked());
    QCOMPARE(adult.data(Qt::AccessibleTextRole).toString(), QStringLiteral("성인"));
}

// Covers removal of scattered rows and of a range. The records outlive their rows in the entries
// list, so the test can see what became of their item pointers.
void tst_ContentListModel::removedRowsTakeTheirItems()
{
    ContentListModel model;
    const QList<QSharedPointer<CONTENT_DATA>> entries = movieEntries(6);
    model.append(entries);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The numbers are rows as they stand before the call. Removing them one by one in this order
    // would shift the rows: with row 1 gone, row 2 would be entry 3. Entries 0, 3 and 5 must
    // remain, at rows 0, 1 and 2, and the whole batch counts as one reset.
    model.removeEntries({ 1, 2, 4 });

    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    const QList<int> kept { 0, 3, 5 };
    for (int row = 0; row < kept.size(); ++row) {
        QCOMPARE(model.content(row), entries.at(kept.at(row)));
        QCOMPARE(model.rowOf(entries.at(kept.at(row))->item), row);
    }
    // The pointer in the record must be cleared, or a holder of the record would be left with a
    // pointer to a deleted item.
    for (int gone : { 1, 2, 4 })
        QCOMPARE(entries.at(gone)->item, nullptr);

    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(entries.at(0)->item, nullptr);
    // Entries 3 and 5 are left, so entry 5 has moved up from row 2 to row 1.
    QCOMPARE(model.rowOf(entries.at(5)->item), 1);
    // Five rows from row 1 reach past the two that are left. The call must be refused as a whole,
    // without removing the one row that does exist.
    QVERIFY(!model.removeRows(1, 5));
    QCOMPARE(model.rowCount(), 2);
}

void tst_ContentListModel::selectAllIsOneChange()
{
    ContentListModel model;
    model.append(movieEntries(4));
    // One row is unticked beforehand, so the later call meets a mixed list.
    model.setChecked(2, false);
    QCOMPARE(model.checkedRows(), QList<int>({ 0, 1, 3 }));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setAllChecked(false);

    QCOMPARE(changed.count(), 1);
    // The signal covers rows 0 to 3 in column 0, including row 2, whose state did not change.
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), model.index(3, 0));
    QVERIFY(model.checkedRows().isEmpty());
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.checkedRows(), QList<int> { 1 });
}

QTEST_MAIN(tst_ContentListModel)
#include "tst_contentlistmodel.moc"
