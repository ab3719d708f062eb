/*
 * Puts paths and sizes into a FileList and compares what comes out, entry by entry, with a plain
 * list kept alongside. The data-driven case appends paths under different base folders and reads
 * whole FILE_DATA records back through at(). The editing case makes the same inserts and removals
 * on a QStringList and compares both through contents() after most steps. The folder is set before
 * the first append throughout, because a later setFolder() on a filled list has no effect, which
 * the last case shows.
 */
#include "data/filelist.h"

#include <QTest>

// The packed file list gives back every file as it was put in, wherever in
// the list it went and whatever was taken out around it.
class tst_FileList : public QObject {
    Q_OBJECT

private slots:
    void filesComeBackAsPutIn_data();
    void filesComeBackAsPutIn();
    void insertAndRemoveKeepTheOthers();
    void folderIsSetOnlyWhileEmpty();
};

namespace {

// Joins path and size into one text, so a single string comparison covers both; "/a.mp4" with size
// 7 becomes "/a.mp4 7".
QString put(const QString &path, qint64 size)
{
    return path + QLatin1Char(' ') + QString::number(size);
}

QStringList contents(const FileList &files)
{
    QStringList all;
    for (int i = 0; i < files.size(); ++i)
        all.append(put(files.path(i), files.fileSize(i)));
    return all;
}

} // namespace

void tst_FileList::filesComeBackAsPutIn_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("names");
    const QStringList below { "/m/Show/a.mp4", "/m/Show/s/b 2.mkv", "/m/Show/한글 편.avi" };
    const QStringList belowNames { "a.mp4", "b 2.mkv", "한글 편.avi" };
    QTest::newRow("below the folder") << "/m/Show" << below << belowNames;
    QTest::newRow("folder with its slash") << "/m/Show/" << below << belowNames;
    QTest::newRow("no folder") << QString() << below << belowNames;
    // The folder itself has a non-ASCII letter, and the last path lies outside it and needs
    // characters beyond Latin-1.
    QTest::newRow("Latin-1 beyond ASCII")
        << "/m/Café" << QStringList { "/m/Café/ü.mp4", "/m/Café/x/ß é.mkv", "/m/Ω/a.mp4" }
        << QStringList { "ü.mp4", "ß é.mkv", "a.mp4" };
    QTest::newRow("root folder") << "/" << QStringList { "/a.mp4", "/x/b.mp4" }
                                 << QStringList { "a.mp4", "b.mp4" };
    // "/m/Show2/a.mp4" shares the folder's letters but not its slash, and "/m/Show" is the
    // folder's own path; neither may be taken as lying below it.
    QTest::newRow("outside and beside the folder")
        << "/m/Show" << QStringList { "/m/Show2/a.mp4", "/m/Show", "/m/a.mp4", "/m/Show/c.mp4" }
        << QStringList { "a.mp4", "Show", "a.mp4", "c.mp4" };
}

void tst_FileList::filesComeBackAsPutIn()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, names);
    FileList files;
    files.setFolder(folder);
    for (int i = 0; i < paths.size(); ++i)
        files.append(paths.at(i), 100 + i);
    // Squeezed before reading, so the checks also cover the list after its spare room is given up.
    files.squeeze();

    QCOMPARE(files.size(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const FILE_DATA file = files.at(i);
        QCOMPARE(file.path, paths.at(i));
        QCOMPARE(file.name, names.at(i));
        QCOMPARE(file.size, qint64(100 + i));
    }
}

void tst_FileList::insertAndRemoveKeepTheOthers()
{
    FileList files;
    files.setFolder(QStringLiteral("/m/Show"));
    QStringList expected;
    for (const char *name : { "e1.mp4", "e22.mp4", "e333.mp4", "e4444.mp4" }) {
        const QString path = QStringLiteral("/m/Show/") + QLatin1String(name);
        // The path length serves as size, so the four entries differ in both values and a mix-up
        // between neighbours shows.
        files.append(path, path.size());
        expected.append(put(path, path.size()));
    }

    files.insert(2, QStringLiteral("/elsewhere/x.avi"), 7);
    expected.insert(2, put(QStringLiteral("/elsewhere/x.avi"), 7));
    QCOMPARE(contents(files), expected);
    files.insert(4, QStringLiteral("/m/Show/특별편 ü.mp4"), 6);
    expected.insert(4, put(QStringLiteral("/m/Show/특별편 ü.mp4"), 6));
    files.insert(0, QStringLiteral("/m/Show/first.mp4"), 8);
    expected.insert(0, put(QStringLiteral("/m/Show/first.mp4"), 8));
    QCOMPARE(contents(files), expected);

    // Takes out x.avi, first.mp4, the entry with the Korean name and e22.mp4 in turn, leaving e1,
    // e333 and e4444.
    for (int row : { 3, 0, 3, 1 }) {
        files.removeAt(row);
        expected.removeAt(row);
        QCOMPARE(contents(files), expected);
    }
    files.append(QStringLiteral("/m/Show/last.mp4"), 9);
    expected.append(put(QStringLiteral("/m/Show/last.mp4"), 9));
    QCOMPARE(contents(files), expected);

    files.clear();
    QVERIFY(files.isEmpty());
}

void tst_FileList::folderIsSetOnlyWhileEmpty()
{
    FileList files;
    files.setFolder(QStringLiteral("/m/A"));
    files.append(QStringLiteral("/m/A/a.mp4"), 1);
    // The list already holds a file, so this call must change neither the folder nor the stored
    // path. The folder reads back with a closing slash although it was given without one.
    files.setFolder(QStringLiteral("/m/B"));

    QCOMPARE(files.folder(), QStringLiteral("/m/A/"));
    QCOMPARE(files.path(0), QStringLiteral("/m/A/a.mp4"));
}

QTEST_GUILESS_MAIN(tst_FileList)
#include "tst_filelist.moc"
