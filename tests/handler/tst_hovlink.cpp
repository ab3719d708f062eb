/*
 * Runs hovlink as a child process and judges it from outside: by its exit code, its output, the
 * desktop entry and mimeapps.list it leaves behind, and the requests a local site receives. Each
 * test gets a new home folder and a site configuration that leads nowhere; the update and
 * installer tests use a SiteFixture server instead. run() builds the environment from the
 * fixture's members, so a test changes those members before calling it. Scripts written by the
 * tests take the place of the programs hovlink starts and record how they were called.
 */
#include "tests/common/sitefixture.h"
#include "tests/handler/hovlinkrun.h"
#include "tools/sitesim/installer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A reference and not a copy: builtHovlink is initialised in another source file, in no fixed
// order relative to this one, so a copy made here could still be empty.
const QString &hovlinkProgram = builtHovlink;
using Outcome = HovlinkOutcome;

// A missing or unreadable file gives the same empty result as an empty one, so tests that care
// about the difference ask QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders and replaces old content. The result of mkpath need not be looked at,
// since without the folder the open fails. A short write counts as failure too.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What a file is now, to tell whether a run wrote it.
struct FileState {
    QByteArray content;
    QDateTime modified;
    // The time is compared too, because a file written again with the same bytes has equal
    // content.
    bool operator==(const FileState &other) const
    {
        return content == other.content && modified == other.modified;
    }
};

FileState stateOf(const QString &path)
{
    return { readAll(path), QFileInfo(path).lastModified() };
}

} // namespace

// hovlink started as a program, under a home folder of its own, so the
// registration lands in temporary XDG folders and never in the real ones.
class tst_Hovlink : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void registerTwiceLeavesSecondUnchanged();
    void registerFromAnotherFolderRewrites();
    void commandInOtherLetterCaseIsAnotherProgram();
    void damagedMimeAppsIsLeftAsItIs_data();
    void damagedMimeAppsIsLeftAsItIs();
    void unregisterWhenNeverRegistered();
    void unregisterGivesBackOtherHandlers();
    void failuresExitWithOne_data();
    void failuresExitWithOne();
    void qtTextsAreKoreanFromAnotherFolder();
    void refreshesDesktopDatabaseWhenToolExists();
    void pendingUpdateGetsTheArguments_data();
    void pendingUpdateGetsTheArguments();
    void newerInstallerTakesOverBeforeUpdateAndUrl();
    void missingUpdaterIsToldAndTheUrlHandled();
    void runsWithoutDisplay_data();
    void runsWithoutDisplay();
    void installerWithoutDisplaySaysSo();

private:
    Outcome run(const QStringList &arguments, const QString &program = hovlinkProgram);
    QString path(const QString &relative) const { return m_home->filePath(relative); }
    QString entryPath() const
    {
        return m_dataHome + QLatin1String("/applications/paxendoupload.desktop");
    }
    QString mimeAppsPath() const { return path(QStringLiteral("config/mimeapps.list")); }
    // The site offers update 4 over the installed 3; hovlink runs from a copy
    // (it looks for the updater beside itself), whose path is returned.
    QString offerUpdateToACopy(SiteFixture &site);

    // Made anew for each test, so no registration from one test is there in the next; deleting it
    // removes the folder.
    QTemporaryDir *m_home = nullptr;
    QString m_siteConf;
    // Kept apart from the home folder so that a test can move it or put a file in its place. Both
    // run() and entryPath() follow it.
    QString m_dataHome;
    // The PATH handed to hovlink, in local 8-bit form. A test may put a folder in front of it
    // without touching the test's own environment.
    QByteArray m_pathVariable;
};

void tst_Hovlink::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    m_dataHome = path(QStringLiteral("data"));
    // Read again for every test, which undoes what the previous one put in front.
    m_pathVariable = qgetenv("PATH");
    QVERIFY(QFileInfo(hovlinkProgram).isExecutable());
    // Every host of the site is a closed port: nothing here may reach a real server.
    QByteArray conf = "[hosts]\n";
    for (const char *role : { "web", "web_page", "www", "image", "download", "resume" })
        conf += QByteArray(role) + "=http://127.0.0.1:1\n";
    m_siteConf = path(QStringLiteral("site.conf"));
    QVERIFY(writeFile(m_siteConf, conf));
}

void tst_Hovlink::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

// homeEnvironment sets XDG_DATA_HOME to "data" under the home folder; the first insert replaces
// that with m_dataHome, which a test may have changed.
Outcome tst_Hovlink::run(const QStringList &arguments, const QString &program)
{
    QProcessEnvironment environment = homeEnvironment(m_home->path(), m_siteConf);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
    environment.insert(QStringLiteral("PATH"), QString::fromLocal8Bit(m_pathVariable));
    return runHovlink(arguments, environment, program);
}

// Being called without arguments is not an error and exits with 0. An unknown option exits with 2,
// which keeps it apart from the 1 of a registration that failed.
void tst_Hovlink::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no arguments: usage")
        << QStringList() << 0
        << QStringLiteral("사용법:\n"
                          "  hovlink --register      스키마 등록\n"
                          "  hovlink --unregister    스키마 해제\n"
                          "  hovlink <paxendoupload://...>       URL 처리");
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--bogus") } << 2
                                    << QStringLiteral("hovlink: 알 수 없는 옵션입니다: --bogus");
    QTest::newRow("help") << QStringList { QStringLiteral("--help") } << 0
                          << QStringLiteral(
                                 "현재 실행 파일을 paxendoupload:// 스키마 핸들러로 등록");
    QTest::newRow("help names the url argument") << QStringList { QStringLiteral("-h") } << 0
                                                 << QStringLiteral("처리할 paxendoupload:// URL");
}

void tst_Hovlink::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    const Outcome outcome = run(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.output.contains(expected), qPrintable(outcome.output));
    // None of these command lines may register anything as a side effect.
    QVERIFY(!QFile::exists(entryPath()));
}

void tst_Hovlink::registerTwiceLeavesSecondUnchanged()
{
    Outcome outcome = run({ QStringLiteral("--register") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("스키마 등록 완료: paxendoupload")),
        qPrintable(outcome.output));

    // Split into lines, so each check below needs a whole line to match and not just part of one.
    const QList<QByteArray> entry = readAll(entryPath()).split('\n');
    QVERIFY(entry.contains("[Desktop Entry]"));
    QVERIFY(entry.contains("Exec=\"" + QFile::encodeName(hovlinkProgram) + "\" %u"));
    QVERIFY(entry.contains("MimeType=x-scheme-handler/paxendoupload;"));
    QVERIFY(entry.contains("Name=Paxendo 업로드 프로그램"));
    // There was no mimeapps.list before, so the file must consist of exactly this group and this
    // one line.
    QCOMPARE(readAll(mimeAppsPath()),
        QByteArray(
            "[Default Applications]\nx-scheme-handler/paxendoupload=paxendoupload.desktop\n"));

    // Taken after the first registration; the second one must leave both content and modification
    // time as they are here.
    const FileState entryBefore = stateOf(entryPath());
    const FileState mimeAppsBefore = stateOf(mimeAppsPath());
    outcome = run({ QStringLiteral("--register") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(
        outcome.output.contains(QStringLiteral("스키마 이미 등록됨(변경 없음): paxendoupload")),
        qPrintable(outcome.output));
    QVERIFY(stateOf(entryPath()) == entryBefore);
    QVERIFY(stateOf(mimeAppsPath()) == mimeAppsBefore);
}

// The copy sits in a folder whose name needs every escape of an Exec line;
// registering it a second time shows that the stored command reads back.
void tst_Hovlink::registerFromAnotherFolderRewrites()
{
    // Registers the built program first, so that the copy finds an entry naming another program
    // and has to replace it.
    QCOMPARE(run({ QStringLiteral("--register") }).exitCode, 0);
    const QString copy = copyOfHovlink(path(QStringLiteral("copy $1 \\ \"q\" 100%")));
    QVERIFY(!copy.isEmpty());

    Outcome outcome = run({ QStringLiteral("--register") }, copy);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("스키마 등록 완료: paxendoupload")),
        qPrintable(outcome.output));
    // Two layers of escaping meet here. Exec quoting puts a backslash before a dollar sign, a
    // backslash or a double quote, and the entry's string format then doubles every backslash. A
    // single backslash in the folder name thus becomes two and then four, and a dollar sign ends
    // up behind two. The percent sign is doubled because it would otherwise start a field code
    // such as %u.
    const QByteArray execLine = "Exec=\"" + QFile::encodeName(m_home->path())
        + "/copy \\\\$1 \\\\\\\\ \\\\\"q\\\\\" 100%%/hovlink\" %u";
    QVERIFY2(readAll(entryPath()).split('\n').contains(execLine), readAll(entryPath()).constData());

    outcome = run({ QStringLiteral("--register") }, copy);
    QVERIFY2(
        outcome.output.contains(QStringLiteral("스키마 이미 등록됨(변경 없음): paxendoupload")),
        qPrintable(outcome.output));

    // Going back to the built program is a change again, so hovlink must report a new registration
    // and not an unchanged one.
    outcome = run({ QStringLiteral("--register") });
    QVERIFY2(outcome.output.contains(QStringLiteral("스키마 등록 완료: paxendoupload")),
        qPrintable(outcome.output));
    QVERIFY(readAll(entryPath()).contains("Exec=\"" + QFile::encodeName(hovlinkProgram) + "\" %u"));
}

// Paths on Linux are case-sensitive: a command in another letter case names
// another program, so registering rewrites it.
void tst_Hovlink::commandInOtherLetterCaseIsAnotherProgram()
{
    QCOMPARE(run({ QStringLiteral("--register") }).exitCode, 0);
    const QByteArray program = QFile::encodeName(hovlinkProgram);
    const QByteArray ours = readAll(entryPath());
    QByteArray other = ours;
    other.replace("Exec=\"" + program + "\" %u", "Exec=\"" + program.toUpper() + "\" %u");
    // Makes sure the replacement found its text; otherwise the entry would still be ours and the
    // test would prove nothing.
    QVERIFY(other != ours);
    QVERIFY(writeFile(entryPath(), other));

    const Outcome outcome = run({ QStringLiteral("--register") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("스키마 등록 완료: paxendoupload")),
        qPrintable(outcome.output));
    // The whole entry must be back byte for byte, not only its Exec line.
    QCOMPARE(readAll(entryPath()), ours);
}

void tst_Hovlink::damagedMimeAppsIsLeftAsItIs_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length is given because a QByteArray made from a plain literal ends at the first NUL.
    // That byte is at offset 43, so 70 bytes reach well past it.
    QTest::newRow("a NUL byte") << QByteArray("[Default Applications]\ntext/plain=a.desktop\0x\n"
                                              "[Added Associations]\nimage/png=b.desktop;\n",
        70);
    // The byte E9 would have to begin a three-byte sequence in UTF-8, but an ordinary full stop
    // follows it.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("[Default Applications]\ntext/plain=caf\xe9.desktop\n");
}

void tst_Hovlink::damagedMimeAppsIsLeftAsItIs()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(mimeAppsPath(), content));

    const Outcome outcome = run({ QStringLiteral("--register") });

    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.output.contains(QStringLiteral("올바른 텍스트가 아니어서 고치지 않았습니다")),
        qPrintable(outcome.output));
    QCOMPARE(readAll(mimeAppsPath()), content);
    // The desktop entry must be missing as well: a registration refused because of mimeapps.list
    // leaves nothing half done.
    QVERIFY(!QFile::exists(entryPath()));
}

// Removing what is not there counts as success, and it must not create an empty mimeapps.list on
// the way.
void tst_Hovlink::unregisterWhenNeverRegistered()
{
    const Outcome outcome = run({ QStringLiteral("--unregister") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("스키마 해제 완료: paxendoupload")),
        qPrintable(outcome.output));
    QVERIFY(!QFile::exists(entryPath()));
    QVERIFY(!QFile::exists(mimeAppsPath()));
}

// Registration puts our entry in front of the handler the user had; removing
// it gives the file back as it was, other groups and comments included.
void tst_Hovlink::unregisterGivesBackOtherHandlers()
{
    // The handler line has spaces around its equals sign and a semicolon at the end, so the test
    // also covers a spelling that differs from hovlink's own.
    const QByteArray original = "# chosen by the user\n"
                                "[Default Applications]\n"
                                "text/html=browser.desktop\n"
                                "x-scheme-handler/paxendoupload = old-client.desktop;\n"
                                "\n"
                                "[Added Associations]\n"
                                "image/png=viewer.desktop;\n";
    QVERIFY(writeFile(mimeAppsPath(), original));

    QCOMPARE(run({ QStringLiteral("--register") }).exitCode, 0);
    // Our entry comes first and the old handler stays behind it. The touched line is written in
    // hovlink's spelling, without the spaces and the last semicolon; the other lines keep theirs.
    QCOMPARE(readAll(mimeAppsPath()),
        QByteArray("# chosen by the user\n"
                   "[Default Applications]\n"
                   "text/html=browser.desktop\n"
                   "x-scheme-handler/paxendoupload=paxendoupload.desktop;old-client.desktop\n"
                   "\n"
                   "[Added Associations]\n"
                   "image/png=viewer.desktop;\n"));

    const Outcome outcome = run({ QStringLiteral("--unregister") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("스키마 해제 완료: paxendoupload")),
        qPrintable(outcome.output));
    QVERIFY(!QFile::exists(entryPath()));
    // The old handler is alone again, still in the spelling that registration gave its line.
    QCOMPARE(readAll(mimeAppsPath()),
        QByteArray("# chosen by the user\n"
                   "[Default Applications]\n"
                   "text/html=browser.desktop\n"
                   "x-scheme-handler/paxendoupload=old-client.desktop\n"
                   "\n"
                   "[Added Associations]\n"
                   "image/png=viewer.desktop;\n"));
}

void tst_Hovlink::failuresExitWithOne_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("blockedPath"); // relative to the home folder; a folder is made there
    QTest::addColumn<bool>("dataHomeIsFile");
    QTest::addColumn<QString>("text");

    QTest::newRow("register, data folder is a file") << QStringLiteral(
        "--register") << QString() << true << QStringLiteral("스키마 등록 실패: paxendoupload");
    // Creating the folder "x" below it turns mimeapps.list itself into a folder, which can be
    // neither read nor written as a file.
    QTest::newRow("register, mimeapps.list is a folder")
        << QStringLiteral("--register") << QStringLiteral("config/mimeapps.list/x") << false
        << QStringLiteral("스키마 등록 실패: paxendoupload");
    // The entry's own path is a folder with something in it, so it cannot be removed the way a
    // file is.
    QTest::newRow("unregister, entry is a folder")
        << QStringLiteral("--unregister")
        << QStringLiteral("data/applications/paxendoupload.desktop/x") << false
        << QStringLiteral("스키마 해제 실패: paxendoupload");
}

void tst_Hovlink::failuresExitWithOne()
{
    QFETCH(QString, option);
    QFETCH(QString, blockedPath);
    QFETCH(bool, dataHomeIsFile);
    QFETCH(QString, text);

    // An empty path means that this row blocks nothing; it then relies on dataHomeIsFile.
    if (!blockedPath.isEmpty())
        QVERIFY(QDir().mkpath(path(blockedPath)));
    // A file where the data folder belongs keeps hovlink from creating "applications" below it.
    if (dataHomeIsFile)
        QVERIFY(writeFile(m_dataHome, "not a folder"));

    const Outcome outcome = run({ option });
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.output.contains(text), qPrintable(outcome.output));
}

// The tool is started with the applications folder as one argument, without
// a shell, so a folder name with a space arrives whole.
// Qt's own texts (here the socket's error) come from the Korean catalogue
// beside the program, although hovlink runs in a folder without one.
void tst_Hovlink::qtTextsAreKoreanFromAnotherFolder()
{
    // Starts the process by hand because runHovlink offers no way to choose the working folder,
    // which matters here.
    QProcessEnvironment environment = homeEnvironment(m_home->path(), m_siteConf);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_home->path());
    // Handling this URL needs the site, whose hosts are closed ports in m_siteConf. The refused
    // connection is what produces a text of Qt's own.
    process.start(
        hovlinkProgram, { QStringLiteral("paxendoupload://resume?user=bob&userpw=k3y&item=7") });
    QVERIFY(process.waitForFinished(-1));
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(output.contains(QStringLiteral("연결이 거부됨")), qPrintable(output));
}

void tst_Hovlink::refreshesDesktopDatabaseWhenToolExists()
{
    m_dataHome = path(QStringLiteral("data home"));
    const QString record = path(QStringLiteral("tool-arguments"));
    const QString tool = path(QStringLiteral("tools/update-desktop-database"));
    // The script records the number of its arguments and then each on a line. It appends, so the
    // calls made by registering and by unregistering can both be seen.
    QVERIFY(writeFile(
        tool, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + QFile::encodeName(record) + "'\n"));
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Put in front of the old PATH, so this tool is found before one installed on the system,
    // while the script can still reach its shell commands.
    m_pathVariable = QFile::encodeName(path(QStringLiteral("tools"))) + ':' + m_pathVariable;

    QCOMPARE(run({ QStringLiteral("--register") }).exitCode, 0);
    // A count of 1 shows that the space in "data home" did not split the folder into two
    // arguments.
    const QByteArray once = "1\n" + QFile::encodeName(m_dataHome) + "/applications\n";
    // Read at once, without waiting: the tool must have finished by the time hovlink ends.
    QCOMPARE(readAll(record), once);
    QCOMPARE(run({ QStringLiteral("--unregister") }).exitCode, 0);
    QCOMPARE(readAll(record), once + once);
}

void tst_Hovlink::pendingUpdateGetsTheArguments_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("the resume URL")
        << QStringList { QStringLiteral("paxendoupload://resume?item=7") };
    // A space, double quotes and a backslash at the very end are what gets lost when arguments are
    // joined into one command line and split again.
    QTest::newRow("an argument that needs quotes")
        << QStringList { QStringLiteral("paxendoupload://resume?item=7"),
               QStringLiteral("paxendoupload://resume?note=a \"b\" c\\") };
}

// Points m_siteConf at the fixture's server, so the caller has to start the copy through run() for
// the offer to be seen. Returns an empty path if the copy failed.
QString tst_Hovlink::offerUpdateToACopy(SiteFixture &site)
{
    site.server().answer(
        "/app/paxendo/nupload/version.json", sitesim::Answer::json(R"({"update_version":"4"})"));
    m_siteConf = site.confPath();
    // The settings file lies below the XDG_CONFIG_HOME that homeEnvironment sets, so hovlink finds
    // the number 3 there and takes 4 as newer.
    QSettings stored(
        path(QStringLiteral("config/Paxendo/zezar_ivoduv.conf")), QSettings::IniFormat);
    stored.setValue(QStringLiteral("update_version"), 3);
    // Writes the number to disk now, before another process reads it.
    stored.sync();
    return copyOfHovlink(path(QStringLiteral("program")));
}

// The stand-in updater writes its arguments one a line, under another name first.
void tst_Hovlink::pendingUpdateGetsTheArguments()
{
    QFETCH(QStringList, arguments);

    SiteFixture site;
    QVERIFY(site.isReady());
    const QString program = offerUpdateToACopy(site);
    QVERIFY(!program.isEmpty());
    const QString updater = path(QStringLiteral("program/Updater"));
    // The rename makes record.txt appear only once it is complete. Its name is relative, so it is
    // found beside the program only if the updater was started in that folder.
    QVERIFY(writeFile(
        updater, "#!/bin/sh\nprintf '%s\\n' \"$@\" > record.tmp && mv record.tmp record.txt\n"));
    QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const Outcome outcome = run(arguments, program);
    QCOMPARE(outcome.exitCode, 0);
    const QString record = path(QStringLiteral("program/record.txt"));
    // hovlink does not wait for the updater, so the record may appear only after hovlink has
    // ended.
    QTRY_VERIFY(QFile::exists(record));
    // "/WEB" comes first and is followed by hovlink's own arguments, unchanged and in their order.
    QCOMPARE(QString::fromUtf8(readAll(record)),
        QStringLiteral("/WEB\n") + arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Handed over, not handled.
    QVERIFY2(!outcome.output.contains(QStringLiteral("URL 수신")), qPrintable(outcome.output));
    QVERIFY(site.server().requests("/module/tab8_1.php").isEmpty());
}

// A newer installer wins over a newer update: hovlink downloads it, checks its
// signature, starts it with "/AUTO" and ends without handling its URL.
void tst_Hovlink::newerInstallerTakesOverBeforeUpdateAndUrl()
{
    SiteFixture site;
    QVERIFY(site.isReady());
    const QByteArray trustedKey = sitesim::writePublisherKey(site.confPath());
    QVERIFY(!trustedKey.isEmpty());
    // Writes the key into the site configuration, so that hovlink has something to check the
    // installer's signature against.
    QVERIFY(site.rewriteConf(trustedKey));
    // Offers both an installer and an update, so the test shows which of the two hovlink prefers.
    site.server().answer("/app/paxendo/nupload/version.json",
        sitesim::Answer::json(R"({"install_version":"1.0.0.1","update_version":"9"})"));
    const QString program = copyOfHovlink(path(QStringLiteral("program")));
    QVERIFY(!program.isEmpty());
    const QString updater = path(QStringLiteral("program/Updater"));
    // This updater only leaves a mark, which the check further down expects to be missing.
    QVERIFY(writeFile(updater, "#!/bin/sh\ntouch updater-ran\n"));
    QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString temp = path(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));

    QProcessEnvironment environment = homeEnvironment(m_home->path(), site.confPath());
    // A temporary folder of the test's own, so the downloaded installer and its record end up
    // where the test can find them.
    environment.insert(QStringLiteral("TMPDIR"), temp);
    const Outcome outcome = runHovlink(
        { QStringLiteral("paxendoupload://resume?user=a&userpw=b&item=7") }, environment, program);
    QCOMPARE(outcome.exitCode, 0);
    const QString record = QDir(temp).filePath(QStringLiteral("paxendo_sm_setup.exe.args"));
    QTRY_VERIFY(QFile::exists(record));
    // The record holds the folder and then "/AUTO". The last, empty item comes from splitting
    // after the final line break. The canonical path is used because the temporary folder may be
    // reached through a symbolic link.
    QCOMPARE(QString::fromUtf8(readAll(record)).split(QLatin1Char('\n')),
        QStringList({ QDir(temp).canonicalPath(), QStringLiteral("/AUTO"), QString() }));
    QVERIFY(!QFile::exists(path(QStringLiteral("program/updater-ran"))));
    QVERIFY2(!outcome.output.contains(QStringLiteral("URL 수신")), qPrintable(outcome.output));
    QVERIFY(site.server().requests("/module/tab8_1.php").isEmpty());
    QCOMPARE(site.server().requests("/app/paxendo/nupload/paxendo_sm_setup.exe.sig").size(), 1);
}

// No updater beside the copy: hovlink says so, goes on with its version and
// handles its URL; the stored update number stays.
void tst_Hovlink::missingUpdaterIsToldAndTheUrlHandled()
{
    SiteFixture site;
    QVERIFY(site.isReady());
    const QString program = offerUpdateToACopy(site);
    QVERIFY(!program.isEmpty());

    // The copy's folder holds no Updater, so the update is offered but cannot be started.
    const Outcome outcome
        = run({ QStringLiteral("paxendoupload://resume?user=a&userpw=b&item=7") }, program);

    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral(
                 "[hovlink] 알림 : 업데이트 프로그램을 시작할 수 없어 지금 버전으로 계속합니다.")),
        qPrintable(outcome.output));
    QVERIFY2(outcome.output.contains(QStringLiteral("[resume] user : a , item : 7")),
        qPrintable(outcome.output));
    const QSettings stored(
        path(QStringLiteral("config/Paxendo/zezar_ivoduv.conf")), QSettings::IniFormat);
    // Still the installed 3 and not the offered 4, since no update took place.
    QCOMPARE(stored.value(QStringLiteral("update_version")).toInt(), 3);
}

namespace {

// As over SSH or from a package's install step: no window system at all.
QProcessEnvironment withoutDisplay(QProcessEnvironment environment)
{
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    return environment;
}

} // namespace

void tst_Hovlink::runsWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("help") << QStringList { QStringLiteral("--help") }
                          << QStringLiteral("처리할 paxendoupload:// URL");
    QTest::newRow("register") << QStringList { QStringLiteral("--register") }
                              << QStringLiteral("스키마 등록 완료: paxendoupload");
    QTest::newRow("unregister") << QStringList { QStringLiteral("--unregister") }
                                << QStringLiteral("스키마 해제 완료: paxendoupload");
    // The site's hosts are closed ports here, so the version check gets no answer; the usage must
    // be printed all the same.
    QTest::newRow("usage after the version check")
        << QStringList() << QStringLiteral("hovlink --register      스키마 등록");
}

void tst_Hovlink::runsWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QProcessEnvironment environment = homeEnvironment(m_home->path(), m_siteConf);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);

    // Calls runHovlink directly because run() builds its environment itself and leaves no chance
    // to take variables out.
    const Outcome outcome = runHovlink(arguments, withoutDisplay(environment));

    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(expected), qPrintable(outcome.output));
}

// The one case that needs a window fails with a message, and nothing is
// downloaded or handled.
void tst_Hovlink::installerWithoutDisplaySaysSo()
{
    SiteFixture site;
    QVERIFY(site.isReady());
    // Offers only an installer, with no update beside it, so the installer window is the one thing
    // hovlink would have to open.
    site.server().answer("/app/paxendo/nupload/version.json",
        sitesim::Answer::json(R"({"install_version":"1.0.0.1"})"));

    const Outcome outcome
        = runHovlink({ QStringLiteral("paxendoupload://resume?user=a&userpw=b&item=7") },
            withoutDisplay(homeEnvironment(m_home->path(), site.confPath())));

    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.output.contains(QStringLiteral("화면이 없어 설치 창을 열 수 없습니다")),
        qPrintable(outcome.output));
    // Without a display hovlink must stop before the download, not after it.
    QVERIFY(site.server().requests("/app/paxendo/nupload/paxendo_sm_setup.exe").isEmpty());
    QVERIFY(site.server().requests("/module/tab8_1.php").isEmpty());
}

// The test itself opens no window, so it needs only a core application and runs without a display;
// the child processes bring their own platform setting.
QTEST_GUILESS_MAIN(tst_Hovlink)
#include "tst_hovlink.moc"
