/*
 * Runs the category queries of SiteDB on two SQLite files: the catalogue delivered with the
 * program, and a small fixture whose rows are chosen for order, duplicates and quoting.
 * initTestCase() writes the fixture and opens both files, and most tests then only read through
 * the two shared objects. The helpers turn the callback-style list queries into lists that can be
 * compared. Where a test opens SQLite directly, its connection is removed only after the objects
 * using it are gone. Failed lookups are checked both by their return value and by the output text
 * staying untouched.
 */
#include "data/sitedb.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Category = QPair<QString, QString>; // name, code
using Categories = QList<Category>;

const QString paxendo = QStringLiteral("Paxendo");
// The folder is a string literal supplied by the build, joined to the file name at compile time.
const QString deliveredFile = QStringLiteral(PAXENDO_PROGRAM_DIR "/site.db");

// Rows out of id order, a name pair that matches twice, a name with an
// apostrophe and a second site.
const char *const fixtureRows[] = {
    "(30, 'Paxendo', '영화', '01', '최신/미개봉', '0101')",
    "(10, 'Paxendo', '영화', '01', '한국영화', '0102')",
    "(20, 'Paxendo', '영화', '01', '외국영화', '0103')",
    "(40, 'Paxendo', '게임', '07', 'PC게임', '0701')",
    "(41, 'Paxendo', '게임', '77', 'PC게임', '7701')",
    "(50, 'Paxendo', 'Children''s', '20', 'Kids'' Songs', '2001')",
    "(60, 'Other', '영화', 'X1', '최신/미개봉', 'X101')",
    "(61, 'Other', '만화', 'X2', '단행본', 'X201')",
};

// Gathers the pairs in the order the query hands them over, so comparing the list also checks the
// order. The callback writes to a local by reference, which works because the list is complete
// when the call returns.
Categories mainsOf(const SiteDB &db, const QString &site)
{
    Categories found;
    db.mainCategories(site,
        [&found](const QString &name, const QString &code) { found << Category(name, code); });
    return found;
}

// As mainsOf(), but for the sub categories of one main category; a name that is not found leaves
// the list empty.
Categories subsOf(const SiteDB &db, const QString &site, const QString &main)
{
    Categories found;
    db.subCategories(site, main,
        [&found](const QString &name, const QString &code) { found << Category(name, code); });
    return found;
}

// Drops the codes and keeps order and duplicates, so callers can still test for both.
QStringList namesOf(const Categories &categories)
{
    QStringList names;
    for (const Category &category : categories)
        names << category.first;
    return names;
}

} // namespace

// The category database: the catalogue the build delivers, and the queries on
// a small database made for the case.
class tst_SiteDB : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void deliveredMainCategoriesAreListedOnce();
    void deliveredCatalogueHasWhatEntriesNeed();
    void deliveredCodesAgreeWithTheLists();
    void deliveredListsFollowIdOrder();

    void subCategoriesFollowIdOrder();
    void lookupsTakeTheFirstMatch();
    void namesAreValuesNotSql_data();
    void namesAreValuesNotSql();
    void unknownNamesFindNothing_data();
    void unknownNamesFindNothing();
    void unusableFilesFindNothing_data();
    void unusableFilesFindNothing();

    void instanceOpensTheProgramFolderFile();

private:
    void writeFixture(const QString &fileName);

    QTemporaryDir m_dir;
    // Owned by the test object: created in initTestCase() and deleted in cleanupTestCase(). The
    // null start values let the cleanup run even when the setup stopped early.
    SiteDB *m_delivered = nullptr;
    SiteDB *m_fixture = nullptr;
};

void tst_SiteDB::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(deliveredFile), qPrintable(deliveredFile));
    m_delivered = new SiteDB(deliveredFile, QStringLiteral("delivered"));
    // The file has to be complete before the SiteDB on it is created in the next line.
    writeFixture(m_dir.filePath(QStringLiteral("fixture.db")));
    m_fixture = new SiteDB(m_dir.filePath(QStringLiteral("fixture.db")), QStringLiteral("fixture"));
}

void tst_SiteDB::cleanupTestCase()
{
    delete m_delivered;
    delete m_fixture;
}

// Creates the table with the columns the queries use and inserts the rows in the order of the
// array, which is not id order.
void tst_SiteDB::writeFixture(const QString &fileName)
{
    {
        // The inner block ends the lives of the database and query objects before
        // removeDatabase(); Qt warns and leaves queries unusable if a connection is removed while
        // still in use.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(fileName);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE site_cate_list (id INTEGER PRIMARY KEY, site TEXT, "
            "main_cate TEXT, main_cate_code TEXT, sub_cate TEXT, sub_cate_code TEXT)")));
        for (const char *row : fixtureRows)
            QVERIFY(query.exec(
                QLatin1String("INSERT INTO site_cate_list VALUES ") + QString::fromUtf8(row)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

void tst_SiteDB::deliveredMainCategoriesAreListedOnce()
{
    QStringList names = namesOf(mainsOf(*m_delivered, paxendo));

    QVERIFY2(names.size() >= 10, qPrintable(names.join(QLatin1Char(','))));
    // removeDuplicates() returns how many entries it took out, so 0 means that no main category
    // was listed twice. It also changes the list, which is why names is not const.
    QCOMPARE(names.removeDuplicates(), 0);
    // A main category without sub categories would leave nothing to choose below it.
    for (const QString &main : names)
        QVERIFY2(subsOf(*m_delivered, paxendo, main).size() >= 1, qPrintable(main));
}

void tst_SiteDB::deliveredCatalogueHasWhatEntriesNeed()
{
    const QStringList mains = namesOf(mainsOf(*m_delivered, paxendo));
    QVERIFY(mains.contains(QStringLiteral("영화")));
    QVERIFY(mains.contains(QStringLiteral("성인")));
    QVERIFY(namesOf(subsOf(*m_delivered, paxendo, QStringLiteral("영화")))
                .contains(QStringLiteral("최신/미개봉")));

    // Collects sub categories that carry the word "성인" although their main category does not; the
    // catalogue must have at least one of them.
    QStringList adultSubsElsewhere;
    for (const QString &main : mains) {
        for (const QString &sub : namesOf(subsOf(*m_delivered, paxendo, main))) {
            if (!main.contains(QStringLiteral("성인")) && sub.contains(QStringLiteral("성인")))
                adultSubsElsewhere << sub;
        }
    }
    QVERIFY(!adultSubsElsewhere.isEmpty());
}

// Every listed pair must look up to the code it is listed with; a pair given
// twice with different codes, or an empty code, would show here.
void tst_SiteDB::deliveredCodesAgreeWithTheLists()
{
    // Kept across all main categories, so a sub category code must be unique in the whole site and
    // not just under its own main.
    QSet<QString> subCodes;
    for (const Category &main : mainsOf(*m_delivered, paxendo)) {
        QString mainCode;
        // The list and the lookup are separate queries; with one name under two codes, the lookup
        // could return a different code from the one listed.
        QVERIFY(m_delivered->mainCategoryCode(paxendo, main.first, mainCode));
        QCOMPARE(mainCode, main.second);
        QVERIFY(!mainCode.isEmpty());
        for (const Category &sub : subsOf(*m_delivered, paxendo, main.first)) {
            QString subCode;
            QVERIFY(m_delivered->subCategoryCode(paxendo, main.first, sub.first, subCode));
            QCOMPARE(subCode, sub.second);
            QVERIFY2(!subCodes.contains(subCode), qPrintable(subCode));
            subCodes.insert(subCode);
        }
    }
}

// The rows of the delivered file read in ascending id, independently of the
// lookups: mains in order of their first row, each main's subs in row order.
void tst_SiteDB::deliveredListsFollowIdOrder()
{
    // The list holds the order of the main categories, which the hash beside it does not keep.
    QStringList expectedMains;
    QHash<QString, Categories> expectedSubs;
    {
        // Uses a connection of its own, so the expected order comes from plain SQL and not from
        // SiteDB.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(deliveredFile);
        QVERIFY(db.open());
        QSqlQuery rows(db);
        QVERIFY(rows.exec(QStringLiteral("SELECT site, main_cate, sub_cate, sub_cate_code "
                                         "FROM site_cate_list ORDER BY id")));
        while (rows.next()) {
            if (rows.value(0).toString() != paxendo)
                continue;
            const QString main = rows.value(1).toString();
            // A main category is added only when first seen. Rows with mains A, B, A therefore
            // give A, B, while both A rows still add their sub categories below.
            if (!expectedMains.contains(main))
                expectedMains << main;
            expectedSubs[main] << Category(rows.value(2).toString(), rows.value(3).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));

    QCOMPARE(namesOf(mainsOf(*m_delivered, paxendo)), expectedMains);
    // Fixes the start of the catalogue as well, so a change of ids that moves another category to
    // the front is noticed.
    QCOMPARE(expectedMains.first(), QStringLiteral("영화"));
    QCOMPARE(expectedSubs.value(QStringLiteral("영화")).first(),
        Category(QStringLiteral("최신/미개봉"), QStringLiteral("0101")));
    for (const QString &main : qAsConst(expectedMains))
        QCOMPARE(subsOf(*m_delivered, paxendo, main), expectedSubs.value(main));
}

void tst_SiteDB::subCategoriesFollowIdOrder()
{
    // The fixture inserts these rows as 30, 10, 20; by id they come out as 0102 (10), 0103 (20)
    // and 0101 (30).
    const Categories expected { { "한국영화", "0102" }, { "외국영화", "0103" },
        { "최신/미개봉", "0101" } };
    QCOMPARE(subsOf(*m_fixture, paxendo, QStringLiteral("영화")), expected);
    // The first ids of the three mains are 10, 40 and 50. "게임" appears once although its two rows
    // have different codes.
    QCOMPARE(namesOf(mainsOf(*m_fixture, paxendo)), (QStringList { "영화", "게임", "Children's" }));
    QCOMPARE(mainsOf(*m_fixture, QStringLiteral("Other")),
        (Categories { { "영화", "X1" }, { "만화", "X2" } }));
}

// Rows 40 and 41 match the same names with codes 07/0701 and 77/7701, and the lower id must win.
// The last lookup uses names that both sites have: Paxendo's row holds 0101, so getting X101 shows
// that the site takes part in the match.
void tst_SiteDB::lookupsTakeTheFirstMatch()
{
    QString code;
    QVERIFY(m_fixture->mainCategoryCode(paxendo, QStringLiteral("게임"), code));
    QCOMPARE(code, QStringLiteral("07"));
    QVERIFY(m_fixture->subCategoryCode(
        paxendo, QStringLiteral("게임"), QStringLiteral("PC게임"), code));
    QCOMPARE(code, QStringLiteral("0701"));
    QVERIFY(m_fixture->subCategoryCode(
        QStringLiteral("Other"), QStringLiteral("영화"), QStringLiteral("최신/미개봉"), code));
    QCOMPARE(code, QStringLiteral("X101"));
}

void tst_SiteDB::namesAreValuesNotSql_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("sub");
    // QList and QPair of known types are meta-types by themselves in Qt, so this column needs no
    // declaration of its own.
    QTest::addColumn<Categories>("expectedSubs");
    QTest::addColumn<QString>("expectedMainCode");
    QTest::addColumn<QString>("expectedSubCode");

    // The fixture writes the apostrophe doubled, as an SQL literal requires; the stored name, and
    // the one passed here, has a single one.
    QTest::newRow("apostrophe in the names")
        << "Children's"
        << "Kids' Songs" << Categories { { "Kids' Songs", "2001" } } << "20"
        << "2001";
    // Pasted into the SQL text, this would make the condition true for every row; bound as a value
    // it is merely a name that no row has.
    QTest::newRow("quote that would widen the condition")
        << "x' OR '1'='1"
        << "x' OR '1'='1" << Categories() << QString() << QString();
    QTest::newRow("statement after a quote")
        << "영화'; DROP TABLE site_cate_list; --"
        << "최신/미개봉" << Categories() << QString() << QString();
}

void tst_SiteDB::namesAreValuesNotSql()
{
    QFETCH(QString, main);
    QFETCH(QString, sub);
    QFETCH(Categories, expectedSubs);
    QFETCH(QString, expectedMainCode);
    QFETCH(QString, expectedSubCode);

    QCOMPARE(subsOf(*m_fixture, paxendo, main), expectedSubs);
    QString mainCode;
    QString subCode;
    // An empty expected code stands for a lookup that must fail, so one column gives both the
    // return value and the text.
    QCOMPARE(m_fixture->mainCategoryCode(paxendo, main, mainCode), !expectedMainCode.isEmpty());
    QCOMPARE(m_fixture->subCategoryCode(paxendo, main, sub, subCode), !expectedSubCode.isEmpty());
    QCOMPARE(mainCode, expectedMainCode);
    QCOMPARE(subCode, expectedSubCode);
    // Still three main categories after the row with DROP TABLE, so the table is there and no row
    // has been lost.
    QCOMPARE(mainsOf(*m_fixture, paxendo).size(), 3);
}

void tst_SiteDB::unknownNamesFindNothing_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("sub");
    // Tells whether the main category exists on its own; the sub category lookup has to fail in
    // every row.
    QTest::addColumn<bool>("mainKnown");
    QTest::newRow("unknown site") << "Elsewhere"
                                  << "영화"
                                  << "최신/미개봉" << false;
    // Names are compared with regard to case, so "paxendo" is not the site "Paxendo".
    QTest::newRow("site name in another case") << "paxendo"
                                               << "영화"
                                               << "최신/미개봉" << false;
    QTest::newRow("unknown main category") << "Paxendo"
                                           << "영화관"
                                           << "최신/미개봉" << false;
    // Both names exist in the catalogue but do not belong together. The main category is therefore
    // found and has a list, while the pair has no code.
    QTest::newRow("sub category of another main") << "Paxendo"
                                                  << "드라마"
                                                  << "최신/미개봉" << true;
    QTest::newRow("empty names") << "Paxendo"
                                 << ""
                                 << "" << false;
    // Spaces are not trimmed: the name with a blank at its end is a different name.
    QTest::newRow("trailing space") << "Paxendo"
                                    << "영화 "
                                    << "최신/미개봉 " << false;
}

void tst_SiteDB::unknownNamesFindNothing()
{
    QFETCH(QString, site);
    QFETCH(QString, main);
    QFETCH(QString, sub);
    QFETCH(bool, mainKnown);
    // A marker that is no real code; if it is still there after the call, the lookup has not
    // written to its output.
    QString mainCode = QStringLiteral("unchanged");
    QString subCode = QStringLiteral("unchanged");

    QVERIFY(!m_delivered->subCategoryCode(site, main, sub, subCode));
    QCOMPARE(subCode, QStringLiteral("unchanged"));
    QCOMPARE(m_delivered->mainCategoryCode(site, main, mainCode), mainKnown);
    // Both sides are true or both false: the marker survives exactly when the main category is
    // unknown.
    QCOMPARE(mainCode == QStringLiteral("unchanged"), !mainKnown);
    QCOMPARE(subsOf(*m_delivered, site, main).isEmpty(), !mainKnown);
}

void tst_SiteDB::unusableFilesFindNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    // Has the same empty content as the row above, but here the file is created, with zero bytes.
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not a database")
        << QByteArray("this is not an SQLite file\n").repeated(200) << true;
    // These 15 characters and the zero byte form the 16-byte mark that opens an SQLite file, and
    // nothing follows. The zero is appended separately because the conversion from a literal stops
    // at the first one.
    QTest::newRow("database without the table")
        << QByteArray("SQLite format 3").append('\0') << true;
}

void tst_SiteDB::unusableFilesFindNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    // The row's name goes into the file name, so no row finds the file of another.
    const QString fileName = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()));
    if (exists) {
        // The file object ends with this block, which writes out its buffer and closes it before
        // SiteDB opens the same path.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    SiteDB db(fileName, QStringLiteral("unusable"));
    QString code = QStringLiteral("unchanged");

    QVERIFY(mainsOf(db, paxendo).isEmpty());
    QVERIFY(subsOf(db, paxendo, QStringLiteral("영화")).isEmpty());
    QVERIFY(!db.mainCategoryCode(paxendo, QStringLiteral("영화"), code));
    QVERIFY(
        !db.subCategoryCode(paxendo, QStringLiteral("영화"), QStringLiteral("최신/미개봉"), code));
    QCOMPARE(code, QStringLiteral("unchanged"));
    // SQLite by default creates a missing file when it opens one, so this shows that the failed
    // queries have left none behind.
    QCOMPARE(QFile::exists(fileName), exists);
}

void tst_SiteDB::instanceOpensTheProgramFolderFile()
{
    SiteDB *db = SiteDB::instance();

    QVERIFY(db);
    // A second call must return the same object and not open the file anew.
    QCOMPARE(SiteDB::instance(), db);
    QVERIFY(QSqlDatabase::contains(QStringLiteral("SITEDB")));
    // The false asks for the connection without opening it, so looking at its file name changes
    // nothing.
    QCOMPARE(QSqlDatabase::database(QStringLiteral("SITEDB"), false).databaseName(),
        QCoreApplication::applicationDirPath() + QLatin1String("/site.db"));
}

QTEST_GUILESS_MAIN(tst_SiteDB)
#include "tst_sitedb.moc"
