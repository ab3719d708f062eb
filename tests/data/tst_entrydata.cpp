#include "data/entrydata.h"

#include <QTest>

// The meta-types of the records that list rows and queued signals carry, and
// the records read back from a row's value (the rows themselves:
// tests/frame/tst_entryrow).
class tst_EntryData : public QObject {
    Q_OBJECT

private slots:
    void typesAreRegisteredAtStart_data();
    void typesAreRegisteredAtStart();
    void valuesGiveBackTheirRecord();
    void foreignValuesGiveNull_data();
    void foreignValuesGiveNull();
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

void tst_EntryData::valuesGiveBackTheirRecord()
{
    const auto content = QSharedPointer<CONTENT_DATA>::create();
    const auto file = QSharedPointer<FILE_DATA>::create();

    QCOMPARE(contentFromVariant(QVariant::fromValue(content)), content);
    QCOMPARE(fileFromVariant(QVariant::fromValue(file)), file);
    QVERIFY(fileFromVariant(QVariant::fromValue(content)).isNull());
    QVERIFY(contentFromVariant(QVariant::fromValue(file)).isNull());
    QCOMPARE(EntryDataRole, 257);
}

void tst_EntryData::foreignValuesGiveNull_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("nothing stored") << QVariant();
    QTest::newRow("text") << QVariant(QStringLiteral("영화"));
    QTest::newRow("number") << QVariant(7);
    QTest::newRow("null record") << QVariant::fromValue(QSharedPointer<CONTENT_DATA>());
}

void tst_EntryData::foreignValuesGiveNull()
{
    QFETCH(QVariant, value);
    QVERIFY(contentFromVariant(value).isNull());
    QVERIFY(fileFromVariant(value).isNull());
}

QTEST_GUILESS_MAIN(tst_EntryData)
#include "tst_entrydata.moc"
