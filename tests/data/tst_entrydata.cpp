#include "data/entrydata.h"

#include <QStandardItemModel>
#include <QTest>

// Records carried by list row items, and their meta-types.
class tst_EntryData : public QObject {
    Q_OBJECT

private slots:
    void typesAreRegisteredAtStart_data();
    void typesAreRegisteredAtStart();
    void itemsGiveBackTheirRecord();
    void foreignItemsGiveNull_data();
    void foreignItemsGiveNull();
    void rowKeepsRecordAlive();
    void newRecordsHaveTheirOwnItem();
};

void tst_EntryData::typesAreRegisteredAtStart_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("content") << QByteArray("QSharedPointer<CONTENT_DATA>");
    QTest::newRow("file") << QByteArray("QSharedPointer<FILE_DATA>");
}

// Looked up by name before anything in this process has asked for the ids, so
// only the registration at application start can have made them known.
void tst_EntryData::typesAreRegisteredAtStart()
{
    QFETCH(QByteArray, name);
    QVERIFY(QMetaType::type(name.constData()) != QMetaType::UnknownType);
}

void tst_EntryData::itemsGiveBackTheirRecord()
{
    QStandardItemModel model;
    auto content = QSharedPointer<CONTENT_DATA>::create();
    auto file = QSharedPointer<FILE_DATA>::create();
    content->item->setData(QVariant::fromValue(content), EntryDataRole);
    model.appendRow(content->item);
    auto *fileItem = new QStandardItem;
    fileItem->setData(QVariant::fromValue(file), EntryDataRole);
    model.appendRow(fileItem);

    QCOMPARE(contentOf(model.item(0)), content);
    QCOMPARE(fileOf(model.item(1)), file);
    QCOMPARE(EntryDataRole, 257);
}

void tst_EntryData::foreignItemsGiveNull_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::newRow("nothing stored") << QVariant() << int(EntryDataRole);
    QTest::newRow("text") << QVariant(QStringLiteral("영화")) << int(EntryDataRole);
    QTest::newRow("record under another role")
        << QVariant::fromValue(QSharedPointer<CONTENT_DATA>::create()) << int(Qt::UserRole);
    QTest::newRow("null record") << QVariant::fromValue(QSharedPointer<CONTENT_DATA>())
                                 << int(EntryDataRole);
}

void tst_EntryData::foreignItemsGiveNull()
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

void tst_EntryData::rowKeepsRecordAlive()
{
    QStandardItemModel model;
    QWeakPointer<CONTENT_DATA> watched;
    {
        auto content = QSharedPointer<CONTENT_DATA>::create();
        content->item->setData(QVariant::fromValue(content), EntryDataRole);
        model.appendRow(content->item);
        watched = content;
    }
    QVERIFY(!watched.isNull());

    model.removeRow(0);

    QVERIFY(watched.isNull());
}

void tst_EntryData::newRecordsHaveTheirOwnItem()
{
    QStandardItemModel model;
    CONTENT_DATA first;
    CONTENT_DATA second;
    QVERIFY(first.item);
    QVERIFY(first.item != second.item);
    QVERIFY(first.item->text().isEmpty());
    model.appendRow(first.item);
    model.appendRow(second.item);
}

QTEST_GUILESS_MAIN(tst_EntryData)
#include "tst_entrydata.moc"
