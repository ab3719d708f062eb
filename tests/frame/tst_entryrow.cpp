/*
 * Tests how list items carry records. An item holds a shared pointer to its record under
 * EntryDataRole, and a content record points to its item in turn; contentOf() and fileOf() read
 * the record back, or give null. The item's copy can be the last one, so the life of a record may
 * hang on its row in the model.
 */
#include "frame/entryrow.h"

#include <QStandardItemModel>
#include <QTest>

// Records carried by list row items.
class tst_EntryRow : public QObject {
    Q_OBJECT

private slots:
    void itemsGiveBackTheirRecord();
    void foreignItemsGiveNull_data();
    void foreignItemsGiveNull();
    void rowKeepsRecordAlive();
    void newRecordsHaveTheirOwnItem();
};

void tst_EntryRow::itemsGiveBackTheirRecord()
{
    QStandardItemModel model;
    auto content = newContentRecord();
    auto file = QSharedPointer<FILE_DATA>::create();
    content->item->setData(QVariant::fromValue(content), EntryDataRole);
    model.appendRow(content->item);
    auto *fileItem = new QStandardItem;
    fileItem->setData(QVariant::fromValue(file), EntryDataRole);
    model.appendRow(fileItem);

    QCOMPARE(contentOf(model.item(0)), content);
    QCOMPARE(fileOf(model.item(1)), file);
    // Pins the role to Qt::UserRole + 1, that is 256 + 1.
    QCOMPARE(EntryDataRole, 257);
}

void tst_EntryRow::foreignItemsGiveNull_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::newRow("nothing stored") << QVariant() << int(EntryDataRole);
    QTest::newRow("text") << QVariant(QStringLiteral("영화")) << int(EntryDataRole);
    // Stored under 256 while the lookup reads 257, so a record of the right type is still not
    // found.
    QTest::newRow("record under another role")
        << QVariant::fromValue(QSharedPointer<CONTENT_DATA>::create()) << int(Qt::UserRole);
    QTest::newRow("null record") << QVariant::fromValue(QSharedPointer<CONTENT_DATA>())
                                 << int(EntryDataRole);
}

void tst_EntryRow::foreignItemsGiveNull()
{
    QFETCH(QVariant, value);
    QFETCH(int, role);
    QStandardItem item;
    item.setData(value, role);

    QVERIFY(contentOf(&item).isNull());
    QVERIFY(fileOf(&item).isNull());
    QVERIFY(contentOf(nullptr).isNull());
    QVERIFY(fileOf(nullptr).isNull());
}

void tst_EntryRow::rowKeepsRecordAlive()
{
    QStandardItemModel model;
    // Observes the record without keeping it alive.
    QWeakPointer<CONTENT_DATA> watched;
    {
        auto content = newContentRecord();
        content->item->setData(QVariant::fromValue(content), EntryDataRole);
        model.appendRow(content->item);
        // When this block ends, the copy stored in the item is the only strong reference left.
        watched = content;
    }
    QVERIFY(!watched.isNull());

    // Removing the row deletes the item, and with it that last reference.
    model.removeRow(0);

    QVERIFY(watched.isNull());
}

void tst_EntryRow::newRecordsHaveTheirOwnItem()
{
    QStandardItemModel model;
    const auto first = newContentRecord();
    const auto second = newContentRecord();
    QVERIFY(first->item);
    QVERIFY(first->item != second->item);
    QVERIFY(first->item->text().isEmpty());
    QVERIFY(!first->item->model());
    // The model takes ownership of both items and deletes them with itself.
    model.appendRow(first->item);
    model.appendRow(second->item);
}

QTEST_GUILESS_MAIN(tst_EntryRow)
#include "tst_entryrow.moc"
