/*
 * Runs the folder scan of CONTENT_DATA over real trees and checks three results: the files listed
 * and their order, the entries left out with their reasons, and the description taken from
 * info.txt. init() gives a case a fresh temporary folder; the case fills it with makeTree(), sets
 * the path, scans, and compares through relativePaths() and skips(), which turn absolute paths
 * back into names relative to that folder. Pipes, undecodable names and trees too deep for a path
 * are made with POSIX calls, so the tests need a Unix system.
 */
#include "data/contentdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QMetaEnum>
#include <QProcess>
#include <QTextCodec>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The folder scan of a content entry on real trees in a temporary folder.
class tst_ContentData : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsFilesInOrder_data();
    void listsFilesInOrder();
    void recordsCarryPathNameAndSize();
    void rescanReplacesTheList();
    void collectFolderAppendsEveryFile();
    void linkedFoldersAreEnteredOnce_data();
    void linkedFoldersAreEnteredOnce();
    void leftOutEntriesAreReported();
    void separatorInAChosenPathIsReported_data();
    void separatorInAChosenPathIsReported();
    void unreadableNamesAreReported();
    void unreadableFolderIsReported_data();
    void unreadableFolderIsReported();
    void boundsStopTheScan_data();
    void boundsStopTheScan();
    void pathsPastTheLimitAreReported();

    void readsDescription_data();
    void readsDescription();
    void keepsDescriptionWithoutSideFile();
    void sideFileIsReadWithinBounds_data();
    void sideFileIsReadWithinBounds();

private:
    // Creates the tree: names ending in "/" are folders, the others files whose
    // content is their own relative path.
    void makeTree(const QStringList &entries);
    QString at(const QString &relative) const
    {
        return m_root->path() + QLatin1Char('/') + relative;
    }
    QStringList relativePaths(const CONTENT_DATA &content) const;
    // "relative-path Reason" of every skip, in order.
    QStringList skips(const CONTENT_DATA &content) const;

    // Replaced in init() and emptied in cleanup(), so no tree is seen by two cases.
    QScopedPointer<QTemporaryDir> m_root;
};

void tst_ContentData::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
}

// Trees too deep for a path, or with names that are not text, are beyond
// QDir::removeRecursively: rm walks them relative to each open folder.
void tst_ContentData::cleanup()
{
    // Once rm has succeeded the folder is gone, and the QTemporaryDir destroyed by the reset below
    // has no tree left to walk.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), m_root->path() }), 0);
    m_root.reset();
}

// Parent folders are made as needed, so a file's folders need no entry of their own; an empty
// folder does. Because the content is the relative path, "X/sub/clip.mp4" gives a file of 14
// bytes.
void tst_ContentData::makeTree(const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(at(entry)));
            continue;
        }
        QVERIFY(QDir().mkpath(QFileInfo(at(entry)).absolutePath()));
        QFile file(at(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry.toUtf8());
    }
}

// Keeps the order of the scan, which is part of what the cases compare; nothing is sorted here.
QStringList tst_ContentData::relativePaths(const CONTENT_DATA &content) const
{
    QStringList paths;
    for (int i = 0; i < content.files.size(); ++i)
        paths << QDir(m_root->path()).relativeFilePath(content.files.path(i));
    return paths;
}

// Yields lines such as "X/a||b.mp4 FieldSeparator". The reason is the enumerator's own name taken
// from the meta-object, so renaming an enumerator changes the expected texts in this file.
QStringList tst_ContentData::skips(const CONTENT_DATA &content) const
{
    const QMetaEnum reasons = QMetaEnum::fromType<ScanSkip::Reason>();
    QStringList lines;
    for (const ScanSkip &skip : content.skipped)
        lines << QDir(m_root->path()).relativeFilePath(skip.path) + QLatin1Char(' ')
                + QLatin1String(reasons.valueToKey(skip.reason));
    return lines;
}

void tst_ContentData::listsFilesInOrder_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("expected");

    // The side file is dropped from the chosen folder itself but kept in X/s, where it is an
    // ordinary file.
    QTest::newRow("sub-folder before top-level files, top side file left out")
        << QStringList { "X/info.txt", "X/b.mp4", "X/a.jpg", "X/s/info.txt", "X/s/c.mp4" } << "X"
        << QStringList { "X/s/c.mp4", "X/s/info.txt", "X/a.jpg", "X/b.mp4" };
    // X/b/a/y.txt comes before X/b/z.txt although both lie under X/b: a folder's sub-folders are
    // finished before its own files begin. The empty X/b/c adds nothing.
    QTest::newRow("folders first at every level")
        << QStringList { "X/a.txt", "X/b/z.txt", "X/b/a/y.txt", "X/b/c/", "X/c/x.txt" } << "X"
        << QStringList { "X/b/a/y.txt", "X/b/z.txt", "X/c/x.txt", "X/a.txt" };
    // Capitals sort before small letters, among folders as among files: B before a, then Beta,
    // Zeta, alpha, beta.
    QTest::newRow("name order is case-sensitive")
        << QStringList { "X/alpha.mkv", "X/Zeta.mkv", "X/beta.mkv", "X/Beta.mkv", "X/B/1.mkv",
               "X/a/2.mkv" }
        << "X"
        << QStringList { "X/B/1.mkv", "X/a/2.mkv", "X/Beta.mkv", "X/Zeta.mkv", "X/alpha.mkv",
               "X/beta.mkv" };
    // Any name that contains info.txt, in whatever case, is left out at the top, so
    // my_INFO.TXT.bak and old.Info.Txt go as well.
    QTest::newRow("side-file-like names left out only at the top")
        << QStringList { "X/my_INFO.TXT.bak", "X/INFO.TXT", "X/old.Info.Txt", "X/movie.avi",
               "X/sub/my_INFO.TXT.bak", "X/sub/INFO.TXT" }
        << "X" << QStringList { "X/sub/INFO.TXT", "X/sub/my_INFO.TXT.bak", "X/movie.avi" };
    // The name rule concerns files alone. X/info.txt.d/info.txt is listed because it is no longer
    // at the top.
    QTest::newRow("a folder named like a side file is listed")
        << QStringList { "X/info.txt/inner.mp4", "X/info.txt.d/info.txt" } << "X"
        << QStringList { "X/info.txt/inner.mp4", "X/info.txt.d/info.txt" };
    QTest::newRow("hidden entries are listed") << QStringList { "X/.hidden", "X/.cache/thumb.jpg",
        "X/shown" } << "X" << QStringList { "X/.cache/thumb.jpg", "X/.hidden", "X/shown" };
    // A chosen file brings in neither its neighbours nor the folders beside it.
    QTest::newRow("single file takes only itself")
        << QStringList { "a/movie.mp4", "a/info.txt", "a/other.jpg", "a/sub/more.mp4" }
        << "a/movie.mp4" << QStringList { "a/movie.mp4" };
    QTest::newRow("a chosen side file is itself a file") << QStringList { "a/info.txt",
        "a/other.jpg" } << "a/info.txt" << QStringList { "a/info.txt" };
    QTest::newRow("empty folder") << QStringList { "X/" } << "X" << QStringList();
    QTest::newRow("folder of empty folders")
        << QStringList { "X/a/", "X/b/c/" } << "X" << QStringList();
    // A path that does not exist gives an empty list.
    QTest::newRow("missing path") << QStringList { "X/a.mp4" } << "gone" << QStringList();
    QTest::newRow("missing file in an existing folder")
        << QStringList { "X/a.mp4" } << "X/b.mp4" << QStringList();
    // The folder 나 comes first although 가.mp4 would sort before it by name.
    QTest::newRow("Korean names") << QStringList { "영화/나/2.mp4", "영화/가.mp4",
        "영화/다.mp4" } << "영화" << QStringList { "영화/나/2.mp4", "영화/가.mp4", "영화/다.mp4" };
}

// Scans with the default limits, so the trees in the table must stay within them.
void tst_ContentData::listsFilesInOrder()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    makeTree(tree);

    CONTENT_DATA content;
    content.path = at(chosen);
    content.scanContentFiles();

    QCOMPARE(relativePaths(content), expected);
}

void tst_ContentData::recordsCarryPathNameAndSize()
{
    makeTree({ "X/sub/clip.mp4", "X/poster.jpg" });
    QFile big(at("X/poster.jpg"));
    // Makes the size differ from the length of the text written by makeTree(): 3 MiB and 7 bytes,
    // 3145735 in all.
    QVERIFY(big.resize(3 * 1024 * 1024 + 7));

    CONTENT_DATA content;
    content.path = at("X");
    content.scanContentFiles();

    QCOMPARE(content.files.size(), 2);
    // The sub-folder's file comes first, so the clip is record 0 and the poster record 1.
    const FILE_DATA clip = content.files.at(0);
    QCOMPARE(clip.path, QFileInfo(at("X/sub/clip.mp4")).absoluteFilePath());
    QVERIFY(!clip.path.contains(QLatin1Char('\\')));
    QCOMPARE(clip.name, QStringLiteral("clip.mp4"));
    QCOMPARE(clip.size, qint64(qstrlen("X/sub/clip.mp4")));
    QCOMPARE(content.files.name(1), QStringLiteral("poster.jpg"));
    QCOMPARE(content.files.fileSize(1), qint64(3 * 1024 * 1024 + 7));
}

// A second scan of the same object starts its list afresh: appending would leave a.mp4 in it and
// b.mp4 twice.
void tst_ContentData::rescanReplacesTheList()
{
    makeTree({ "X/a.mp4", "X/b.mp4" });
    CONTENT_DATA content;
    content.path = at("X");
    content.scanContentFiles();
    QVERIFY(QFile::remove(at("X/a.mp4")));

    content.scanContentFiles();

    QCOMPARE(relativePaths(content), QStringList { "X/b.mp4" });
}

// Differs from scanContentFiles() in two ways: existing records stay in front, and a side file at
// the top of the folder is listed like any other. A missing folder adds nothing.
void tst_ContentData::collectFolderAppendsEveryFile()
{
    makeTree({ "first.mp4", "X/info.txt", "X/s/c.mp4", "X/a.jpg" });
    CONTENT_DATA content;
    content.files.append(at("first.mp4"), 9);

    content.collectFolderFiles(at("X"));
    content.collectFolderFiles(at("missing"));

    QCOMPARE(relativePaths(content),
        (QStringList { "first.mp4", "X/s/c.mp4", "X/a.jpg", "X/info.txt" }));
}

// A folder reachable by several paths is listed under the first path the scan comes to, in its
// usual name order; later ways into it add no files. This is also what ends a loop of links.
void tst_ContentData::linkedFoldersAreEnteredOnce_data()
{
    QTest::addColumn<QStringList>("links"); // "link=target", both relative
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("expected");

    const QStringList plain { "X/a/b/deep.mp4", "X/a/mid.mp4", "X/top.mp4" };
    QTest::newRow("link back to the chosen folder") << QStringList { "X/a/b/up=X" } << "X" << plain;
    QTest::newRow("link to its own folder") << QStringList { "X/a/self=X/a" } << "X" << plain;
    QTest::newRow("second link to a listed folder")
        << QStringList { "X/z-again=X/a" } << "X" << plain;
    // "0-into" sorts before "a", so X/a is entered through the link and its files carry the link's
    // path. Both the loop inside it and the real X/a then lead to a folder already entered.
    QTest::newRow("loop below a linked folder")
        << QStringList { "X/a/b/up=X/a", "X/0-into=X/a" } << "X"
        << QStringList { "X/0-into/b/deep.mp4", "X/0-into/mid.mp4", "X/top.mp4" };
    // X/a/b is taken first through the link, so X/a later contributes mid.mp4 and not deep.mp4.
    QTest::newRow("link listed before its target")
        << QStringList { "X/0-first=X/a/b" } << "X"
        << QStringList { "X/0-first/deep.mp4", "X/a/mid.mp4", "X/top.mp4" };
    // In X/a the real folder b sorts before to-b. Its link to-a leads back to X/a, already
    // entered, and to-b then leads to b, entered just before.
    QTest::newRow("two links to each other's parents")
        << QStringList { "X/a/to-b=X/a/b", "X/a/b/to-a=X/a" } << "X" << plain;
}

void tst_ContentData::linkedFoldersAreEnteredOnce()
{
    QFETCH(QStringList, links);
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    makeTree({ "X/top.mp4", "X/a/b/deep.mp4", "X/a/mid.mp4", "Y/" });
    for (const QString &link : links) {
        const QStringList ends = link.split(QLatin1Char('='));
        // QFile::link() takes the target first and the new link's name second, the reverse of the
        // "link=target" notation.
        QVERIFY(QFile::link(at(ends.at(1)), at(ends.at(0))));
    }

    CONTENT_DATA content;
    content.path = at(chosen);
    content.scanContentFiles();

    QCOMPARE(relativePaths(content), expected);
}

// Puts one example of each kind next to names that only look alike: a single "|" inside a name and
// a "<" and ">" apart from each other are accepted. An entry left out must not stop the scan or
// take its neighbours with it.
void tst_ContentData::leftOutEntriesAreReported()
{
    makeTree({ "X/real.mp4", "X/in/inside.mp4", "elsewhere/linked.mp4", "outside/private.key",
        "X/a||b.mp4", "X/trail|", "X/one|pipe.mp4", "X/sep||dir/hidden.mp4", "X/c<>d.mp4",
        "X/list<>dir/hidden.mp4", "X/e<f>.mp4" });
    QVERIFY(QFile::link(at("elsewhere/linked.mp4"), at("X/link.mp4")));
    QVERIFY(QFile::link(at("outside"), at("X/extras")));
    // A link to a file inside the chosen folder is listed as well as its target, so the
    // entered-once rule of folders does not extend to files.
    QVERIFY(QFile::link(at("X/in/inside.mp4"), at("X/same.mp4")));
    QVERIFY(QFile::link(at("nothing-there"), at("X/broken")));
    // Followed, this link would take the scan through the entire file system.
    QVERIFY(QFile::link(QStringLiteral("/"), at("X/root")));
    // Opening a pipe for reading waits until someone writes, so the scan has to recognise it
    // without opening it.
    QCOMPARE(::mkfifo(QFile::encodeName(at("X/pipe")).constData(), 0600), 0);

    CONTENT_DATA content;
    content.path = at("X");
    content.scanContentFiles();

    QCOMPARE(relativePaths(content),
        (QStringList {
            "X/in/inside.mp4", "X/e<f>.mp4", "X/one|pipe.mp4", "X/real.mp4", "X/same.mp4" }));
    // Skips come in scan order too, the four folders before the files. X/trail| is refused for its
    // last character: followed by the separator it would read "|||", which splits one character
    // too early.
    QCOMPARE(skips(content),
        (QStringList { "X/extras LinkOutside", "X/list<>dir FieldSeparator", "X/root LinkOutside",
            "X/sep||dir FieldSeparator", "X/a||b.mp4 FieldSeparator", "X/broken NotRegularFile",
            "X/c<>d.mp4 FieldSeparator", "X/link.mp4 LinkOutside", "X/pipe NotRegularFile",
            "X/trail| FieldSeparator" }));
}

// The whole path goes into the site's upload entry, so a "||" (the entry's
// field separator) or a "<>" (the upload list's entry separator) in the chosen
// file's name or in any folder above it leaves the file out.
void tst_ContentData::separatorInAChosenPathIsReported_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("file name") << QStringLiteral("X/a||b.mp4");
    QTest::newRow("folder above a chosen file") << QStringLiteral("Y||Z/c.mp4");
    QTest::newRow("chosen folder") << QStringLiteral("Y||Z");
    QTest::newRow("file name with <>") << QStringLiteral("X/a<>b.mp4");
    QTest::newRow("chosen folder with <>") << QStringLiteral("V<>W");
}

void tst_ContentData::separatorInAChosenPathIsReported()
{
    QFETCH(QString, chosen);
    makeTree({ "X/a||b.mp4", "Y||Z/c.mp4", "X/a<>b.mp4", "V<>W/d.mp4" });

    CONTENT_DATA content;
    content.path = at(chosen);
    content.scanContentFiles();

    // A chosen folder with a separator in its name is reported once, as itself, and not once for
    // each file in it.
    QCOMPARE(relativePaths(content), QStringList());
    QCOMPARE(skips(content), QStringList { chosen + QStringLiteral(" FieldSeparator") });
}

void tst_ContentData::unreadableNamesAreReported()
{
    // 106 is the registered number of UTF-8. Under another codec the bytes used below could decode
    // to ordinary characters, and there would be nothing to report.
    if (QTextCodec::codecForLocale()->mibEnum() != 106)
        QSKIP("file names decode as UTF-8 only under a UTF-8 locale");
    makeTree({ "X/good.mp4" });
    // The names are built as bytes and passed to POSIX calls, since a QString cannot carry these
    // bytes unchanged. 0xFF and 0xFE occur nowhere in UTF-8.
    const QByteArray folder = QFile::encodeName(at("X"));
    const auto touch = [](const QByteArray &path) {
        const int file = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        return file >= 0 && ::close(file) == 0;
    };
    QVERIFY(touch(folder + QByteArray("/bad-\xff.mp4")));
    QCOMPARE(::mkdir(QByteArray(folder + QByteArray("/dir-\xfe")).constData(), 0700), 0);
    QVERIFY(touch(folder + QByteArray("/dir-\xfe/inner.mp4")));

    CONTENT_DATA content;
    content.path = at("X");
    content.scanContentFiles();

    QCOMPARE(relativePaths(content), QStringList { "X/good.mp4" });
    // Two skips for three bad paths: the file inside the unreadable folder name is not reported on
    // its own.
    QCOMPARE(content.skipped.size(), 2);
    for (const ScanSkip &skip : content.skipped)
        QCOMPARE(skip.reason, ScanSkip::NameNotReadable);
    // The folder precedes the file as in the list. The comparison stops before the bad byte
    // because its decoded form is a replacement.
    QVERIFY(content.skipped.at(0).path.startsWith(at("X/dir-")));
    QVERIFY(content.skipped.at(1).path.startsWith(at("X/bad-")));
}

// A folder that cannot be listed, and one that can be listed but not searched
// (its names are there, its files cannot be looked at), are both reported as
// folders that cannot be read. Root is bound by permissions only as another
// user: the scan then runs as "nobody" (still in root's groups) over a tree
// the others may enter.
void tst_ContentData::unreadableFolderIsReported_data()
{
    QTest::addColumn<int>("permissions");
    // Write permission without read: the names in the folder cannot be obtained.
    QTest::newRow("cannot be listed")
        << int(QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    // Read permission without execute: the names can be obtained, but looking at the files behind
    // them fails.
    QTest::newRow("listed, not searched")
        << int(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void tst_ContentData::unreadableFolderIsReported()
{
    QFETCH(int, permissions);
    const bool asNobody = ::geteuid() == 0;
    makeTree({ "X/closed/secret.mp4", "X/closed/inner/deep.mp4", "X/open.mp4" });
    // Mode 0755. A QTemporaryDir is open to its owner alone, so without this the other user could
    // not even reach X, and the case would fail for the wrong reason.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString &folder : { m_root->path(), at("X") })
        QVERIFY(QFile::setPermissions(folder, open));
    QVERIFY(QFile::setPermissions(at("X/closed"), QFileDevice::Permissions(permissions)));

    CONTENT_DATA content;
    content.path = at("X");
    const uid_t nobody = 65534;
    // Changes the effective user alone, so the process can return to root after the scan. No check
    // stands between the two switches, as a failing one would return with the process still
    // running as the other user.
    QVERIFY(!asNobody || ::seteuid(nobody) == 0);
    content.scanContentFiles();
    QVERIFY(!asNobody || ::seteuid(0) == 0);
    // An ordinary user's rm could not empty the closed folder in cleanup() otherwise.
    QFile::setPermissions(at("X/closed"), open);

    QCOMPARE(relativePaths(content), QStringList { "X/open.mp4" });
    // One skip for the folder, although a file and a sub-folder lie in it.
    QCOMPARE(skips(content), QStringList { "X/closed FolderNotReadable" });
}

void tst_ContentData::boundsStopTheScan_data()
{
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("expectedSkips");

    const QStringList tree { "X/1/2/3/deep.mp4", "X/1/2/mid.mp4", "X/a.mp4", "X/b.mp4", "X/c.mp4" };
    QTest::newRow("within both") << 10 << 3 << tree << QStringList();
    // With room for three files, b.mp4 is the fourth and is reported as the place where the scan
    // stopped; c.mp4 after it is not mentioned.
    QTest::newRow("file bound stops the whole scan")
        << 3 << 10 << QStringList { "X/1/2/3/deep.mp4", "X/1/2/mid.mp4", "X/a.mp4" }
        << QStringList { "X/b.mp4 FileLimit" };
    // The chosen folder is depth 0, so X/1/2 is depth 2 and still read, while X/1/2/3 would be
    // depth 3. The files beside it are still listed, unlike with the file bound.
    QTest::newRow("depth bound leaves out what lies deeper")
        << 10 << 2 << QStringList { "X/1/2/mid.mp4", "X/a.mp4", "X/b.mp4", "X/c.mp4" }
        << QStringList { "X/1/2/3 DepthLimit" };
}

void tst_ContentData::boundsStopTheScan()
{
    QFETCH(int, maxFiles);
    QFETCH(int, maxDepth);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, expectedSkips);
    // The same five files as in the data function, whose first row expects them in exactly this
    // order.
    makeTree({ "X/1/2/3/deep.mp4", "X/1/2/mid.mp4", "X/a.mp4", "X/b.mp4", "X/c.mp4" });
    ScanLimits limits;
    limits.maxFiles = maxFiles;
    limits.maxDepth = maxDepth;

    CONTENT_DATA content;
    content.path = at("X");
    content.scanContentFiles(limits);

    QCOMPARE(relativePaths(content), expected);
    QCOMPARE(skips(content), expectedSkips);
}

// A tree deeper than a path can name: made level by level relative to the
// open folder, since no path reaches its bottom.
void tst_ContentData::pathsPastTheLimitAreReported()
{
    makeTree({ "X/top.mp4" });
    // 200 bytes stay below the 255 a single name may have, so only the length of the whole path
    // can be at fault.
    const QByteArray name(200, 'd');
    int folder = ::open(QFile::encodeName(at("X")).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(folder >= 0);
    int length = QFile::encodeName(at("X")).size();
    // Each level adds 201 bytes, the name and a slash, and the loop ends well beyond the 4095
    // bytes a path can have.
    while (length < 4200) {
        QCOMPARE(::mkdirat(folder, name.constData(), 0700), 0);
        const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        QVERIFY(inner >= 0);
        // The open folder moves down with the loop: the parent is closed once the child is open,
        // so the descriptors do not pile up.
        folder = inner;
        length += name.size() + 1;
        const int file = ::openat(folder, "f.mp4", O_CREAT | O_WRONLY, 0600);
        QVERIFY(file >= 0);
        ::close(file);
    }
    ::close(folder);

    CONTENT_DATA content;
    content.path = at("X");
    content.scanContentFiles();

    QVERIFY(!content.skipped.isEmpty());
    for (const ScanSkip &skip : content.skipped) {
        // The default depth limit must lie beyond this tree's depth, or the reason found here
        // would be DepthLimit.
        QCOMPARE(skip.reason, ScanSkip::PathTooLong);
        QVERIFY(QFile::encodeName(skip.path).size() > 4095);
    }
    for (int i = 0; i < content.files.size(); ++i)
        QVERIFY(QFileInfo::exists(content.files.path(i)));
    // With a path of 29 bytes for X, twenty levels make 4049 bytes and their f.mp4 files 4055,
    // which still fit; the folder of level 21 would make 4250. That gives twenty files, top.mp4
    // and one skip, 22 in all, and the formula gives 4171 / 201 + 2 = 22.
    QCOMPARE(content.files.size() + content.skipped.size(), (4200 - at("X").size()) / 201 + 2);
}

void tst_ContentData::readsDescription_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // Leading spaces, the mixed line endings and the closing blank line are there to show that the
    // text is not trimmed or normalised.
    const QString korean = QStringLiteral("  <p>한글 설명</p>\r\n둘째 줄\n\n");
    QTest::newRow("UTF-8 without byte-order mark, kept as it is")
        << "X" << korean.toUtf8() << korean;
    // The three mark bytes must not turn up in the description.
    QTest::newRow("UTF-8 with byte-order mark")
        << "X" << QByteArray("\xEF\xBB\xBF") + korean.toUtf8() << korean;
    // 똠 is outside EUC-KR proper: only the Windows code page has it.
    QTest::newRow("CP949") << "X" << QByteArray::fromHex("8c63b9e6b0a2c7cf20c7d1b1db0d0a")
                           << QStringLiteral("똠방각하 한글\r\n");
    // For a chosen file the side file is looked for in the folder that holds it.
    QTest::newRow("EUC-KR beside a single file")
        << "X/movie.mp4" << QByteArray::fromHex("c7d1b1db204153434949203132")
        << QStringLiteral("한글 ASCII 12");
    // C7 opens a two-byte UTF-8 sequence, but D1 cannot continue one, so the bytes are read as
    // CP949 instead.
    QTest::newRow("invalid UTF-8 falls back")
        << "X" << QByteArray("abc\xC7\xD1") << QStringLiteral("abc한");
    // A UTF-8 lead and continuation byte at the end, which CP949 reads as one hanja.
    QTest::newRow("UTF-8 cut at the end falls back")
        << "X" << QByteArray("abc\xEC\xA1") << QStringLiteral("abc議");
    // An empty side file still counts as a description and replaces the previous one, in contrast
    // to a missing side file.
    QTest::newRow("empty side file empties the description") << "X" << QByteArray() << QString();
}

void tst_ContentData::readsDescription()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    makeTree({ "X/movie.mp4" });
    QFile side(at("X/info.txt"));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write(bytes);
    // Closing writes out the buffered bytes, which the scan then reads through a file of its own.
    side.close();

    CONTENT_DATA content;
    content.path = at(chosen);
    // A starting value that no row expects, so a description left untouched cannot pass for one
    // that was read.
    content.description = QStringLiteral("before");
    content.scanContentFiles();

    QCOMPARE(content.description, expected);
}

// The side file in X/s is an ordinary file of the content and must not be taken for the
// description.
void tst_ContentData::keepsDescriptionWithoutSideFile()
{
    makeTree({ "X/movie.mp4", "X/s/info.txt" });
    CONTENT_DATA content;
    content.path = at("X");
    content.description = QStringLiteral("<p>머리말</p>");
    content.scanContentFiles();

    QCOMPARE(content.description, QStringLiteral("<p>머리말</p>"));
}

void tst_ContentData::sideFileIsReadWithinBounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("expectedSkips");

    // For a side file that may not be read, the description keeps its earlier value and the reason
    // is reported.
    QTest::newRow("a pipe is not opened")
        << "pipe"
        << "before" << QStringList { "X/info.txt SideFileNotRegular" };
    // /dev/zero lies outside the folder as well, yet the reason expected is that it is not a
    // regular file, so that finding takes precedence. Reading it would go on without end.
    QTest::newRow("a link to a device is not read")
        << "device"
        << "before" << QStringList { "X/info.txt SideFileNotRegular" };
    QTest::newRow("a link out of the folder is not read")
        << "outside"
        << "before" << QStringList { "X/info.txt LinkOutside" };
    QTest::newRow("a link inside the folder is read") << "inside"
                                                      << "inner\n"
                                                      << QStringList();
    // The file holds 1048568 times "a", a line break and 100 times "b", 1048669 bytes in all. One
    // MiB ends seven bytes into the "b" part, and the text goes back from there to the line break,
    // which is kept.
    QTest::newRow("a side file past the bound is cut at a line break")
        << "large" << QString(1024 * 1024 - 8, QLatin1Char('a')) + QStringLiteral("\n")
        << QStringList { "X/info.txt SideFileCut" };
}

void tst_ContentData::sideFileIsReadWithinBounds()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(QStringList, expectedSkips);
    makeTree({ "X/movie.mp4", "outside.txt", "X/inner/notes.txt" });
    const QString side = at("X/info.txt");
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(side).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), side));
    } else if (kind == QLatin1String("outside")) {
        QVERIFY(QFile::link(at("outside.txt"), side));
    } else if (kind == QLatin1String("inside")) {
        QFile notes(at("X/inner/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("inner\n");
        notes.close();
        // The target is an ordinary file of the content, so it is both read as the description and
        // listed under its own path.
        QVERIFY(QFile::link(at("X/inner/notes.txt"), side));
    } else {
        QFile file(side);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file object goes out of scope at the end of this branch, which writes out its buffer
        // before the scan starts.
        file.write(QByteArray(1024 * 1024 - 8, 'a') + "\n" + QByteArray(100, 'b'));
    }

    CONTENT_DATA content;
    content.path = at("X");
    content.description = QStringLiteral("before");
    content.scanContentFiles();

    QCOMPARE(content.description, expected);
    QCOMPARE(skips(content), expectedSkips);
    // The side file is missing from the list for every kind, and a pipe or a link in its place is
    // not reported a second time as an ordinary entry.
    QCOMPARE(relativePaths(content), (QStringList { "X/inner/notes.txt", "X/movie.mp4" }));
}

// The scan needs no window system, so a core application is enough to run these cases.
QTEST_GUILESS_MAIN(tst_ContentData)
#include "tst_contentdata.moc"
