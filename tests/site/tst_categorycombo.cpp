/*
 * Checks that the combo boxes for main and sub categories are filled from the catalogue in
 * site.db, in place of what they held before. One SiteDB serves all test functions, while each
 * function makes its own combo box. The expected sub categories are read straight from the
 * database by subsOf() and compared with what itemsOf() finds in the box, names and codes in
 * order.
 */
#include "site/categorycombo.h"

#include <QComboBox>
#include <QTest>

namespace {

const QString paxendo = QStringLiteral("Paxendo");

QList<QPair<QString, QString>> itemsOf(const QComboBox &combo)
{
    QList<QPair<QString, QString>> items;
    for (int i = 0; i < combo.count(); ++i)
        items << qMakePair(combo.itemText(i), combo.itemData(i, Qt::UserRole).toString());
    return items;
}

QList<QPair<QString, QString>> subsOf(const SiteDB &db, const QString &main)
{
    QList<QPair<QString, QString>> found;
    // The callback adds to a local list by reference, so the list is complete only because it is
    // called before subCategories() returns.
    db.subCategories(paxendo, main,
        [&found](const QString &name, const QString &code) { found << qMakePair(name, code); });
    return found;
}

} // namespace

// The category combo boxes filled from the delivered catalogue.
class tst_CategoryCombo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainComboReplacesItsItems();
    void subComboFollowsTheMainCategory_data();
    void subComboFollowsTheMainCategory();

private:
    SiteDB *m_db = nullptr;
};

void tst_CategoryCombo::initTestCase()
{
    m_db = new SiteDB(QStringLiteral(PAXENDO_PROGRAM_DIR "/site.db"), QStringLiteral("combo"));
}

void tst_CategoryCombo::cleanupTestCase()
{
    delete m_db;
}

void tst_CategoryCombo::mainComboReplacesItsItems()
{
    QComboBox combo;
    // An entry that filling must remove, not add to.
    combo.addItem(QStringLiteral("old"), QStringLiteral("99"));

    CategoryCombo::fillMain(&combo, paxendo, *m_db);

    QVERIFY(combo.count() >= 10);
    QCOMPARE(combo.itemText(0), QStringLiteral("영화"));
    QCOMPARE(combo.itemData(0, Qt::UserRole).toString(), QStringLiteral("01"));
    QCOMPARE(combo.findText(QStringLiteral("old")), -1);
    QVERIFY(combo.itemIcon(0).isNull());
}

void tst_CategoryCombo::subComboFollowsTheMainCategory_data()
{
    QTest::addColumn<QString>("main");
    QTest::newRow("movies") << "영화";
    QTest::newRow("adult") << "성인";
    QTest::newRow("unknown") << "없는분류";
}

void tst_CategoryCombo::subComboFollowsTheMainCategory()
{
    QFETCH(QString, main);
    QComboBox combo;
    // Filled with another category first, so that a second filling that merely appended would fail
    // the comparison.
    CategoryCombo::fillSub(&combo, paxendo, QStringLiteral("드라마"), *m_db);

    CategoryCombo::fillSub(&combo, paxendo, main, *m_db);

    QCOMPARE(itemsOf(combo), subsOf(*m_db, main));
    // Keeps the comparison above from passing on two empty lists: the known categories must give
    // entries, and only the unknown one leaves the box empty.
    QCOMPARE(combo.count() == 0, main == QStringLiteral("없는분류"));
}

QTEST_MAIN(tst_CategoryCombo)
#include "tst_categorycombo.moc"
