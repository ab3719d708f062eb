/*
 * Runs the free functions of base/utilities.h against real files, child processes, environment
 * variables and processor affinity. Where a slot has a partner ending in _data, Qt Test lets the
 * partner fill a table first and then runs the slot once per row. A slot that shares its name with
 * the function under test calls it through ::, as the member would otherwise hide it. File tests
 * work in a QTemporaryDir that is deleted with its scope. Current folder, environment and affinity
 * belong to the whole process, so three tests save one of them and put it back before checking
 * results.
 */
#include "base/utilities.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <unistd.h>

// Qt Test runs the slots in the order they are declared here, all in one process, so a current
// folder left behind by one slot is where the next one starts.
class tst_Utilities : public QObject {
    Q_OBJECT

private slots:
    void formatByteSize_data();
    void formatByteSize();
    void isVideoFile_data();
    void isVideoFile();
    void existingFolderOrHome_data();
    void existingFolderOrHome();
    void clearFolderEmptiesAndKeepsFolder();
    void clearFolderRetriesStubbornEntries_data();
    void clearFolderRetriesStubbornEntries();
    void clearFolderLeavesLinkedFolderAlone();
    void clearFolderOfRelativePath();
    void appendStyleSheet();
    void splitCommandLine_data();
    void splitCommandLine();
    void launchElevatedStartsInProgramFolder();
    void usableCpuCountFollowsAffinity();
    void hasWindowSystem_data();
    void hasWindowSystem();
};

void tst_Utilities::existingFolderOrHome_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("kept");
    QTest::newRow("existing folder") << "folder" << true;
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("a file") << "file.txt" << false;
    QTest::newRow("nothing") << "" << false;
}

void tst_Utilities::existingFolderOrHome()
{
    QFETCH(QString, given);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile file(dir.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty name must stay an empty path: joined to the temporary folder it would name that
    // folder, which exists and would be kept.
    const QString path = given.isEmpty() ? QString() : dir.filePath(given);
    QCOMPARE(::existingFolderOrHome(path), kept ? path : QDir::homePath());
}

void tst_Utilities::formatByteSize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << Q_UINT64_C(0) << "0Bytes";
    // Bytes last up to 1023, but from KB on the unit changes once the value reaches 1000, not
    // 1024. So 1024000 bytes, exactly 1000 KB, is shown as 1024000 / 1048576 = 0.98MB.
    QTest::newRow("below KB") << Q_UINT64_C(1023) << "1023Bytes";
    QTest::newRow("one KB") << Q_UINT64_C(1024) << "1.00KB";
    // 1023999 / 1024 is 999.999, still below the limit of 1000, so the unit stays KB although two
    // decimals round it up to 1000.00. The unit is thus chosen before rounding.
    QTest::newRow("rounds to 1000 KB") << Q_UINT64_C(1023999) << "1000.00KB";
    QTest::newRow("first MB") << Q_UINT64_C(1024000) << "0.98MB";
    QTest::newRow("one MB") << Q_UINT64_C(1048576) << "1.00MB";
    QTest::newRow("rounds to 1000 MB") << Q_UINT64_C(1048575999) << "1000.00MB";
    QTest::newRow("first GB") << Q_UINT64_C(1048576000) << "0.98GB";
    QTest::newRow("last GB") << Q_UINT64_C(1073741823999) << "1000.00GB";
    QTest::newRow("first TB") << Q_UINT64_C(1073741824000) << "0.98TB";
    QTest::newRow("many TB") << Q_UINT64_C(5497558138880000) << "5000.00TB";
    // TB is the last unit, so large values just grow: 2^64 - 1 bytes divided by 2^40 rounds to
    // 2^24 = 16777216.
    QTest::newRow("largest") << ~Q_UINT64_C(0) << "16777216.00TB";
}

void tst_Utilities::formatByteSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(::formatByteSize(bytes), text);
}

void tst_Utilities::isVideoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("video");
    QTest::newRow("mp4") << "a.mp4" << false << true;
    QTest::newRow("upper case") << "a.MP4" << false << true;
    QTest::newRow("rmvb through rm") << "clip.RMVB" << false << true;
    QTest::newRow("tp") << "broadcast.tp" << false << true;
    QTest::newRow("webm") << "a.webm" << false << true;
    // These two rows pin down suffixes that are not recognised, although "tp" and "mp4" are. A
    // change to the suffix list shows up here.
    QTest::newRow("ts matches nothing") << "clip.ts" << false << false;
    QTest::newRow("m4v matches nothing") << "clip.m4v" << false << false;
    QTest::newRow("text") << "notes.txt" << false << false;
    // The whole name is "mp4" without a dot, so there is no suffix to match.
    QTest::newRow("no suffix") << "mp4" << false << false;
    QTest::newRow("folder named like a video") << "movie.mp4" << true << false;
    QTest::newRow("only the last suffix counts") << "a.mp4.txt" << false << false;
}

void tst_Utilities::isVideoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, video);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        // The file stays empty, so the answer cannot depend on its content, only on its name and
        // on its being a file.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(::isVideoFile(path), video);
    // A matching suffix is not enough: the path must exist. This is checked again in each row.
    QVERIFY(!::isVideoFile(dir.filePath(QStringLiteral("missing.mp4"))));
}

namespace {

// Creates the parent folders too, and leaves one byte in the file. Failures are not reported here;
// they only show in the checks of the calling test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// Makes a file impossible to remove, also for root: immutable where the file
// system allows it, else a read-only parent folder.
bool makeStubborn(const QString &file, bool on)
{
    // Root may delete files whatever the permission bits say, so only the immutable attribute
    // stops it. A file system or container that refuses chattr gives a non-zero exit code, and the
    // caller skips its test.
    if (geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"), { on ? "+i" : "-i", file }) == 0;
    // Deleting a name needs write permission on the folder that holds it, not on the file. Read
    // and execute stay on, so the folder can still be listed and entered.
    const QString parent = QFileInfo(file).absolutePath();
    return QFile::setPermissions(parent,
        on ? QFile::ReadOwner | QFile::ExeOwner
           : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void tst_Utilities::clearFolderEmptiesAndKeepsFolder()
{
    QTemporaryDir dir;
    touch(dir.filePath("a.txt"));
    touch(dir.filePath(".hidden"));
    touch(dir.filePath("sub/deep/b.jpg"));
    int pauses = 0;
    // The callback stands in for the pause between attempts. It only counts, so the test does not
    // have to wait, and a count of 0 shows that everything went at the first try.
    clearFolder(dir.path(), [&pauses] { ++pauses; });
    QVERIFY(QDir(dir.path()).exists());
    // Hidden entries must be asked for, or a surviving ".hidden" would go unnoticed.
    QVERIFY(QDir(dir.path())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                .isEmpty());
    QCOMPARE(pauses, 0);

    // A missing folder counts as nothing to do and must not lead to retries.
    clearFolder(dir.filePath("missing"), [&pauses] { ++pauses; });
    QCOMPARE(pauses, 0);
}

void tst_Utilities::clearFolderRetriesStubbornEntries_data()
{
    QTest::addColumn<QString>("stubborn");
    // The number of pauses expected before clearFolder gives up on the stubborn entry; it differs
    // for a file directly in the folder and one inside a sub-folder.
    QTest::addColumn<int>("attempts");
    QTest::newRow("file") << "stubborn.jpg" << 20;
    QTest::newRow("sub-folder") << "shots/stubborn.jpg" << 22;
}

void tst_Utilities::clearFolderRetriesStubbornEntries()
{
    QFETCH(QString, stubborn);
    QFETCH(int, attempts);
    QTemporaryDir dir;
    // Sub-folders come first, so a stubborn sub-folder is tried before the files.
    touch(dir.filePath("keep-going/x.jpg"));
    touch(dir.filePath("z-after.txt"));
    const QString target = dir.filePath(stubborn);
    touch(target);
    if (!makeStubborn(target, true))
        QSKIP("cannot make a file unremovable here");

    int pauses = 0;
    clearFolder(dir.path(), [&pauses] { ++pauses; });
    // The result is noted and the file made removable again before any check, because a failing
    // QVERIFY returns at once and QTemporaryDir could then not delete the folder.
    const bool left = QFile::exists(target);
    makeStubborn(target, false);

    QVERIFY(left);
    QCOMPARE(pauses, attempts);
    // Giving up on one entry must not end the clearing: its neighbours, file and folder alike,
    // still have to go.
    QVERIFY(!QFile::exists(dir.filePath("z-after.txt")));
    QVERIFY(!QFile::exists(dir.filePath("keep-going")));
}

void tst_Utilities::clearFolderLeavesLinkedFolderAlone()
{
    QTemporaryDir outside;
    touch(outside.filePath("precious.txt"));
    QTemporaryDir dir;
    QVERIFY(QFile::link(outside.path(), dir.filePath("link")));
    clearFolder(dir.path(), [] {});
    // isSymLink() looks at the entry itself, whereas exists() would follow the link. The link has
    // to go while the folder it points to keeps its content.
    QVERIFY(!QFileInfo(dir.filePath("link")).isSymLink());
    QVERIFY(QFile::exists(outside.filePath("precious.txt")));
}

void tst_Utilities::clearFolderOfRelativePath()
{
    QTemporaryDir dir;
    touch(dir.filePath("cache/a.txt"));
    // The relative path is resolved against the current folder, so the test moves there and
    // returns before checking. Later tests and the deletion of the temporary folder then do not
    // depend on it.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    clearFolder(QStringLiteral("cache"), [] {});
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(QDir(dir.filePath("cache")).exists());
    QVERIFY(!QFile::exists(dir.filePath("cache/a.txt")));
}

void tst_Utilities::appendStyleSheet()
{
    QTemporaryDir dir;
    QFile sheet(dir.filePath("a.qss"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    // The font name lies outside Latin-1, so reading the sheet in any encoding but UTF-8 would
    // change the text compared below.
    sheet.write(QStringLiteral("#a { font-family: \"맑은 고딕\"; }").toUtf8());
    sheet.close();

    QString text = QStringLiteral("start");
    QVERIFY(::appendStyleSheet(text, sheet.fileName()));
    // A missing sheet is no failure: the call returns true and adds nothing, not even a line
    // break, as the comparison shows.
    QVERIFY(::appendStyleSheet(text, dir.filePath("missing.qss")));
    QCOMPARE(text, QStringLiteral("start\n#a { font-family: \"맑은 고딕\"; }\n"));
}

void tst_Utilities::splitCommandLine_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one") << "/APP" << QStringList { "/APP" };
    QTest::newRow("url") << "/WEB paxendoupload://resume?item=7"
                         << QStringList { "/WEB", "paxendoupload://resume?item=7" };
    QTest::newRow("runs of blanks") << "  a \t b  " << QStringList { "a", "b" };
    QTest::newRow("quoted space") << "\"C:\\Program Files\\x.exe\" /AUTO"
                                  << QStringList { "C:\\Program Files\\x.exe", "/AUTO" };
    QTest::newRow("empty quoted") << "a \"\" b" << QStringList { "a", "", "b" };
    QTest::newRow("escaped quote") << "\"say \\\"hi\\\"\"" << QStringList { "say \"hi\"" };
    QTest::newRow("backslashes alone") << "a\\\\b c\\" << QStringList { "a\\\\b", "c\\" };
    QTest::newRow("even backslashes before quote") << "\"a\\\\\" b" << QStringList { "a\\", "b" };
    QTest::newRow("odd backslashes before quote") << "a\\\\\\\"b" << QStringList { "a\\\"b" };
    // Inside quotes, a doubled quote stands for one literal quote and does not end the argument.
    QTest::newRow("doubled quote inside quotes") << "\"a\"\"b\"" << QStringList { "a\"b" };
    QTest::newRow("quote inside word") << "ab\"c d\"e" << QStringList { "abc de" };
}

void tst_Utilities::splitCommandLine()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    QCOMPARE(::splitCommandLine(parameters), arguments);
}

void tst_Utilities::launchElevatedStartsInProgramFolder()
{
    QTemporaryDir dir;
    const QString program = dir.filePath("Updater");
    const QString record = dir.filePath("record.txt");
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script uses relative names only, so the record appears beside the program just when that
    // is its working folder. It is written under another name and then renamed, so the wait below
    // cannot see it half written.
    script.write(
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > record.tmp\n"
        "mv record.tmp record.txt\n");
    // Linux refuses to execute a file that is still open for writing, so it has to be closed
    // before the launch.
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

    // Starting from another folder makes sure that an inherited working folder would fail the
    // test.
    QDir::setCurrent(QDir::tempPath());
    QVERIFY(launchElevated(program, QStringLiteral("/WEB \"a b\" paxendoupload://resume?item=7")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QFile result(record);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(result.readAll()),
        QDir(dir.path()).canonicalPath() + "\n[/WEB]\n[a b]\n[paxendoupload://resume?item=7]\n");

    // A missing program is reported, so the caller can tell the user.
    QVERIFY(!launchElevated(dir.filePath("missing"), QStringLiteral("/APP")));
}

// As under "taskset -c 0,1": the process may use two processors of many.
void tst_Utilities::usableCpuCountFollowsAffinity()
{
    cpu_set_t before;
    QCOMPARE(::sched_getaffinity(0, sizeof(before), &before), 0);
    if (CPU_COUNT(&before) < 2)
        QSKIP("needs two processors");
    QCOMPARE(usableCpuCount(), CPU_COUNT(&before));
    cpu_set_t two;
    CPU_ZERO(&two);
    // Takes the first two processors the process is already allowed, which need not be 0 and 1:
    // from {2, 5, 7} it picks {2, 5}.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    QCOMPARE(::sched_setaffinity(0, sizeof(two), &two), 0);
    const int count = usableCpuCount();
    // Restored before the comparison, since a failing QCOMPARE returns and would leave the
    // remaining tests on two processors.
    QCOMPARE(::sched_setaffinity(0, sizeof(before), &before), 0);
    QCOMPARE(count, 2);
}

void tst_Utilities::hasWindowSystem_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<bool>("expected");
    // An empty name means that no variable is set at all.
    QTest::newRow("none") << QByteArray() << false;
    QTest::newRow("X display") << QByteArray("DISPLAY") << true;
    QTest::newRow("Wayland display") << QByteArray("WAYLAND_DISPLAY") << true;
    QTest::newRow("a Qt platform") << QByteArray("QT_QPA_PLATFORM") << true;
}

void tst_Utilities::hasWindowSystem()
{
    QFETCH(QByteArray, variable);
    QFETCH(bool, expected);
    const QByteArray names[] = { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" };
    QHash<QByteArray, QByteArray> saved;
    for (const QByteArray &name : names) {
        // Only variables that are set are saved: qgetenv() returns an empty array both for an
        // unset and for an empty one, and the difference must survive the restore.
        if (qEnvironmentVariableIsSet(name.constData()))
            saved.insert(name, qgetenv(name.constData()));
        // All three are cleared first, so the desktop or build machine the test runs on cannot
        // influence the row.
        qunsetenv(name.constData());
    }
    if (!variable.isEmpty())
        qputenv(variable.constData(), ":9");
    const bool found = ::hasWindowSystem();
    for (const QByteArray &name : names) {
        qunsetenv(name.constData());
        if (saved.contains(name))
            qputenv(name.constData(), saved.value(name));
    }
    QCOMPARE(found, expected);
}

// The guiless main creates a QCoreApplication, so these tests also run where there is no display.
QTEST_GUILESS_MAIN(tst_Utilities)
#include "tst_utilities.moc"
