/*
 * Checks how newContentEntry() builds an entry from a path, the stored settings and the category
 * database. Each test writes its settings, creates an entry and compares the fields; cleanup()
 * then empties the store, so rows without stored values meet the defaults. File scanning and the
 * content header are separate later steps, covered by the last test. The entries' items are put
 * into no model here, so the tests delete them themselves.
 */
#include "compose/newcontententry.h"

#include "data/settingskeys.h"
#include "tests/common/isolatedhome.h"
#include "tests/compose/testfiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Constructed before main() runs, and therefore before initSettingsStore() and the first access to
// the settings.
IsolatedHome home;

} // namespace

// A new entry takes its title, categories and flags from the stored defaults
// and the delivered category database.
class tst_NewContentEntry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void titleFromNameHeaderAndFooter_data();
    void titleFromNameHeaderAndFooter();
    void categoriesAndCodes_data();
    void categoriesAndCodes();
    void titleItemsAndPath();
    void contentHeaderFollowsTheSideFile_data();
    void contentHeaderFollowsTheSideFile();

private:
    QTemporaryDir m_dir;
};

void tst_NewContentEntry::initTestCase()
{
    initSettingsStore();
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("movie.mp4"))));
    QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("a.b.mp4"))));
    // Also provides the folder "folder.d", whose name contains a dot so that it could be mistaken
    // for a file with an extension.
    QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("folder.d/x.mkv"))));
}

// Runs after every data row as well, so a header or category stored for one row does not reach the
// next.
void tst_NewContentEntry::cleanup()
{
    QSettings().clear();
}

void tst_NewContentEntry::titleFromNameHeaderAndFooter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("title");
    QTest::newRow("file, no header or footer") << "movie.mp4"
                                               << ""
                                               << ""
                                               << "movie";
    // Outer blanks are dropped and the parts joined directly: "[HD]  ", "movie" and "  1080p" give
    // "[HD]movie1080p".
    QTest::newRow("header and footer simplified and joined") << "movie.mp4"
                                                             << "[HD]  "
                                                             << "  1080p"
                                                             << "[HD]movie1080p";
    QTest::newRow("inner blanks collapse") << "movie.mp4"
                                           << " [HD   x] "
                                           << ""
                                           << "[HD x]movie";
    QTest::newRow("only the last extension goes") << "a.b.mp4"
                                                  << ""
                                                  << ""
                                                  << "a.b";
    QTest::newRow("a folder keeps its whole name") << "folder.d"
                                                   << "<"
                                                   << ">"
                                                   << "<folder.d>";
    // The trailing slash must not lead to an empty title: the name is still "folder.d".
    QTest::newRow("a folder path ending in a slash") << "folder.d/"
                                                     << ""
                                                     << ""
                                                     << "folder.d";
    // A path that does not exist keeps its extension, unlike "movie.mp4", which does exist and
    // becomes "movie".
    QTest::newRow("a vanished file is named by its last component") << "gone.mp4"
                                                                    << ""
                                                                    << ""
                                                                    << "gone.mp4";
}

void tst_NewContentEntry::titleFromNameHeaderAndFooter()
{
    QFETCH(QString, name);
    QFETCH(QString, header);
    QFETCH(QString, footer);
    QFETCH(QString, title);
    SettingsKeys::titleHeader.write(header);
    SettingsKeys::titleFooter.write(footer);

    const auto content = newContentEntry(m_dir.filePath(name));

    QCOMPARE(content->title, title);
    delete content->item;
}

void tst_NewContentEntry::categoriesAndCodes_data()
{
    QTest::addColumn<QVariant>("main");
    QTest::addColumn<QVariant>("sub");
    QTest::addColumn<QVariant>("storedAdult");
    QTest::addColumn<QString>("mainCode");
    QTest::addColumn<QString>("subCode");
    QTest::addColumn<bool>("adult");
    // An invalid QVariant means that the key is not written at all, which differs from storing an
    // empty or false value.
    const QVariant none;
    QTest::newRow("defaults") << none << none << none << "01"
                              << "0101" << false;
    QTest::newRow("drama") << QVariant("드라마") << QVariant("미국드라마") << none << "02"
                           << "0202" << false;
    QTest::newRow("stored adult flag") << none << none << QVariant(true) << "01"
                                       << "0101" << true;
    // The sub category exists, but it is looked up under its main category, so an unknown main
    // category leaves both codes empty.
    QTest::newRow("unknown main: empty codes, entry still made")
        << QVariant("없는분류") << QVariant("최신/미개봉") << none << ""
        << "" << false;
    // The main category is still found and gives "01"; only the sub code stays empty.
    QTest::newRow("unknown sub of a known main")
        << QVariant("영화") << QVariant("없는분류") << none << "01"
        << "" << false;
}

void tst_NewContentEntry::categoriesAndCodes()
{
    QFETCH(QVariant, main);
    QFETCH(QVariant, sub);
    QFETCH(QVariant, storedAdult);
    QFETCH(QString, mainCode);
    QFETCH(QString, subCode);
    QFETCH(bool, adult);
    QSettings store;
    if (main.isValid())
        store.setValue(QStringLiteral("main_cate"), main);
    if (sub.isValid())
        store.setValue(QStringLiteral("sub_cate"), sub);
    if (storedAdult.isValid())
        store.setValue(QStringLiteral("is_adult"), storedAdult);
    // Writes the pending values out before the entry reads them.
    store.sync();

    const auto content = newContentEntry(m_dir.filePath(QStringLiteral("movie.mp4")));

    // Names are taken from the settings even when the database does not know them; only the codes
    // show that the lookup failed.
    QCOMPARE(content->mainCateName, main.isValid() ? main.toString() : QStringLiteral("영화"));
    QCOMPARE(content->subCateName, sub.isValid() ? sub.toString() : QStringLiteral("최신/미개봉"));
    QCOMPARE(content->mainCateCode, mainCode);
    QCOMPARE(content->subCateCode, subCode);
    QCOMPARE(content->isAdult, adult);
    delete content->item;
}

void tst_NewContentEntry::titleItemsAndPath()
{
    SettingsKeys::titleBold.write(true);
    SettingsKeys::titleColor.write(3);
    const QString path = m_dir.filePath(QStringLiteral("movie.mp4"));

    const auto content = newContentEntry(path);

    QVERIFY(content->titleBold);
    QCOMPARE(content->titleColorIndex, 3);
    // The stored colour sets the index alone; the separate colour text stays empty in a new entry.
    QVERIFY(content->titleColor.isEmpty());
    QCOMPARE(content->path, path);
    // Creating an entry does not look for files; that is left to scanContentFiles().
    QVERIFY(content->files.isEmpty());
    delete content->item;
}

void tst_NewContentEntry::contentHeaderFollowsTheSideFile_data()
{
    QTest::addColumn<bool>("headerOn");
    QTest::addColumn<QString>("description");
    QTest::newRow("header off") << false << "side text";
    QTest::newRow("header on, after the side text") << true << "side text<b>header</b>";
}

void tst_NewContentEntry::contentHeaderFollowsTheSideFile()
{
    QFETCH(bool, headerOn);
    QFETCH(QString, description);
    SettingsKeys::contentHeaderCheck.write(headerOn);
    SettingsKeys::contentHeader.write(QStringLiteral("<b>header</b>"));
    // A folder for each row, so that the scan meets exactly these two files.
    QTemporaryDir folder;
    QVERIFY(writeTestFile(folder.filePath(QStringLiteral("info.txt")), "side text"));
    QVERIFY(writeTestFile(folder.filePath(QStringLiteral("v.mp4"))));

    const auto content = newContentEntry(folder.path());
    // The scan must come first: it puts the side file's text into the description, and the header
    // is appended to that, giving "side text<b>header</b>".
    content->scanContentFiles();
    appendContentHeader(*content);

    QCOMPARE(content->description, description);
    // Only the video is listed; "info.txt" went into the description and does not count as a
    // content file.
    QCOMPARE(content->files.size(), 1);
    delete content->item;
}

QTEST_MAIN(tst_NewContentEntry)
#include "tst_newcontententry.moc"
