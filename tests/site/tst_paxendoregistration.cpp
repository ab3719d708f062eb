/*
 * Checks what registering a content entry sends to the site and what the upload engine is then
 * told. A test function starts from init(), which resets the simulated site, writes the engine
 * folder to the conf, makes a new control and scripts accepting answers. Most functions then write
 * files below m_dir, wrap them with entry(), adjust fields or answers, and call registerContent();
 * the evidence is read back from the recorded requests, the engine's call list and the caught
 * alerts. Answers and fields must be in place before registerContent(), as its effects are
 * compared right after it returns.
 */
#include "data/contentdata.h"
#include "frame/entryrow.h"
#include "site/filefingerprint.h"
#include "site/wwpaxendocontrol.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/testfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using sitesim::Answer;

namespace {

IsolatedHome home;

const QByteArray writePath = "/module/contents_write.php";
const QByteArray itemPath = "/module/item_check.php";
// An empty "error" means the site took the entry; file_idx, enc_key and userid are what the engine
// is to receive.
const QByteArray accepted
    = R"({"error":"","msg":"ok","file_idx":[1001,1002],"enc_key":"K3y","userid":"kim"})";
// Expected fingerprints of a file holding the three bytes abc and of a file with no bytes. Fixed
// texts keep the byte-exact cases independent of fileFingerprint().
const QString md5Abc = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
const QString md5Empty = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

// Leaves letters, digits and - . _ ~ bare, so a backslash becomes %5C, a slash %2F and a space
// %20, not a plus sign.
QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

// Takes the path by value: replace() edits this copy, and the caller keeps its slashes for use
// with the file system.
QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

// QtTest runs init() and cleanup() around each data row as well as around each plain function, so
// a row starts with a new control, an emptied folder and newly set answers.
class tst_PaxendoRegistration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void bodyIsByteExact_data();
    void bodyIsByteExact();
    void keywordsAreNormalised_data();
    void keywordsAreNormalised();
    void adultFlag_data();
    void adultFlag();
    void titleItemsAreCheckedOnlyWhenNeeded_data();
    void titleItemsAreCheckedOnlyWhenNeeded();
    void uploadEntriesFollowTheFiles();
    void unreadableFilesKeepTheirEntries();
    void vanishedFileKeepsItsEntry();

    void engineGetsTheSitesIndexesAndKey_data();
    void engineGetsTheSitesIndexesAndKey();
    void failedRegistrationCallsNoEngine_data();
    void failedRegistrationCallsNoEngine();
    void withoutLoginTheDemoSiteRefuses();
    void nullEntrySendsNothing();

    void demoSiteRegistersAndListsTheEntry();

private:
    QSharedPointer<CONTENT_DATA> entry(const QString &path);
    QString writeFile(const QString &relativePath, const QByteArray &bytes);
    QByteArray registeredBody();
    QStringList engineCalls();
    bool useEngines(const char *folder);

    QTemporaryDir m_dir;
    // Owns the row items of the entries made by entry() until cleanup() clears it.
    QStandardItemModel m_rows;
    AlertCatcher *m_alerts = nullptr;
    SiteFixture *m_site = nullptr;
    wwPaxendoControl *m_control = nullptr;
};

// One server for the whole case, reset between functions.
void tst_PaxendoRegistration::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
}

void tst_PaxendoRegistration::cleanupTestCase()
{
    delete m_site;
}

void tst_PaxendoRegistration::init()
{
    m_alerts = new AlertCatcher;
    QVERIFY(m_site->reset());
    // The conf has to name the engine folder before the control is made and initialised.
    QVERIFY(useEngines(PAXENDO_SITE_TEST_ENGINE_DIR));
    m_control = new wwPaxendoControl;
    QVERIFY(m_control->initUploadEngine());
    // Defaults for the common case: registration accepted and both title items granted. A function
    // that needs something else calls answer() again for the same path, or unscript() to get the
    // simulator's own reply.
    m_site->server().answer(writePath, Answer::json(accepted));
    m_site->server().answer(itemPath, Answer::text("true"));
}

void tst_PaxendoRegistration::cleanup()
{
    delete m_control;
    delete m_alerts;
    m_rows.clear();
    // removeRecursively() deletes the folder itself as well, so it is made again under the same
    // path for the next function.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

bool tst_PaxendoRegistration::useEngines(const char *folder)
{
    return m_site->rewriteConf(QByteArray("[engine]\nfolder=") + folder + "\n");
}

// Builds a record with the fields the tests rely on: title T and category 20/2010, which show up
// as title=T, B_code=20 and M_code=2010. The path may be a folder or a single file. Tests change
// fields afterwards, before registering.
QSharedPointer<CONTENT_DATA> tst_PaxendoRegistration::entry(const QString &path)
{
    auto content = newContentRecord();
    // The model takes ownership of the item, which therefore stays valid until cleanup() clears
    // m_rows.
    m_rows.appendRow(content->item);
    content->path = path;
    content->title = QStringLiteral("T");
    content->mainCateName = QStringLiteral("영화");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    // Needs the path set first. It records the files and their sizes now;
    // vanishedFileKeepsItsEntry() depends on that record outliving a file.
    content->scanContentFiles();
    return content;
}

QString tst_PaxendoRegistration::writeFile(const QString &relativePath, const QByteArray &bytes)
{
    return writeTestFile(m_dir.path(), relativePath, bytes);
}

// Gives the body when exactly one write request was recorded. Otherwise it returns text such as
// "requests: 0" or "requests: 2", so a missing or repeated registration fails the comparison and
// the output shows the count.
QByteArray tst_PaxendoRegistration::registeredBody()
{
    const QList<sitesim::Request> sent = m_site->server().requests(writePath);
    return sent.size() == 1 ? sent.first().body
                            : QByteArray("requests: ") + QByteArray::number(sent.size());
}

// Asks the test engine for its log of calls. The log is still empty after initUploadEngine();
// "init" is added during a registration, which is why failed registrations expect an empty list.
QStringList tst_PaxendoRegistration::engineCalls()
{
    return m_control->uploadWidget()->dynamicCall("calls()").toStringList();
}

void tst_PaxendoRegistration::bodyIsByteExact_data()
{
    QTest::addColumn<bool>("everything");
    QTest::newRow("every optional field") << true;
    QTest::newRow("no optional field") << false;
}

// Compares the whole body as raw bytes, because field order, repeated names and exact escapes
// count here and decoding would hide them.
void tst_PaxendoRegistration::bodyIsByteExact()
{
    QFETCH(bool, everything);
    QVERIFY(!writeFile(QStringLiteral("X/a.mp4"), "abc").isEmpty());
    // An empty file in a subfolder, with a capital extension: it must still get a fingerprint, and
    // MKV must keep its case.
    QVERIFY(!writeFile(QStringLiteral("X/sub/b.MKV"), "").isEmpty());
    const QString folder = m_dir.filePath(QStringLiteral("X"));
    const QByteArray dir = encoded(backslashed(folder));

    QByteArray expected;
    if (everything) {
        QSharedPointer<CONTENT_DATA> content = entry(folder);
        // Listed but not on disk. Its entry stays in the body with nothing after the last ||, and
        // avi gets no file_ext number.
        content->files.append(folder + QStringLiteral("/gone.avi"), 0);
        // A private entry leaves out promptly=on, the field that opens the other row's body.
        content->isPrivate = true;
        // The run of two spaces must give a single comma, so the text sent is 액션,영화,a+b.
        content->keywords = QStringLiteral("액션  영화 a+b");
        content->hasPoster = true;
        content->relPoster = QStringLiteral("포스터 1+1");
        content->relateIdx = QStringLiteral("77");
        content->mainCateName = QStringLiteral("성인");
        content->mainCateCode = QStringLiteral("10");
        content->subCateCode = QStringLiteral("1010");
        content->title = QStringLiteral("제목 [HD] 100% a+b&c");
        content->titleBold = true;
        content->titleColor = QStringLiteral("#FF0000");
        content->description = QStringLiteral("<p>C++ 50%</p>");
        QVERIFY(m_control->registerContent(content));

        const QByteArray sub = dir + "%5Csub%5Cb.MKV";
        // An entry is folder||size||file||fingerprint, with || sent as %7C%7C. The file in the
        // subfolder comes before the one directly in the folder, so entries[0] is b.MKV with size
        // 0 and entries[1] is a.mp4 with size 3; the appended file stays last.
        const QByteArray entries[] = {
            dir + "%7C%7C0%7C%7C" + sub + "%7C%7C" + md5Empty.toLatin1(),
            dir + "%7C%7C3%7C%7C" + dir + "%5Ca.mp4%7C%7C" + md5Abc.toLatin1(),
            dir + "%7C%7C0%7C%7C" + dir + "%5Cgone.avi%7C%7C",
        };
        // Brackets in the names file_ext[1] and file_ext[2] stay bare although those in the title
        // become %5B and %5D. The entries go out twice: as repeated duro_upload_list fields and
        // joined by <> (%3C%3E) in duro_files.
        expected = "pg_mode=write"
                   "&rel_keyword=%EC%95%A1%EC%85%98%2C%EC%98%81%ED%99%94%2Ca%2Bb"
                   "&rel_poster=%ED%8F%AC%EC%8A%A4%ED%84%B0%201%2B1&relate_idx=77"
                   "&reqbbs=&B_code=10&M_code=1010"
                   "&title=%EC%A0%9C%EB%AA%A9%20%5BHD%5D%20100%25%20a%2Bb%26c"
                   "&adult_chk=Y&item_bold=bold&item_color=%23FF0000"
                   "&contents=%3Cp%3EC%2B%2B%2050%25%3C%2Fp%3E"
                   "&file_ext[1]=MKV&file_ext[2]=mp4"
                   "&duro_upload_list="
            + entries[0] + "&duro_upload_list=" + entries[1] + "&duro_upload_list=" + entries[2]
            + "&duro_files=" + entries[0] + "%3C%3E" + entries[1] + "%3C%3E" + entries[2];
    } else {
        // A single file as path still sends its parent folder as the first part of the entry.
        // Poster, relate_idx and adult_chk are absent in this row, whereas keyword, bold, colour
        // and contents are sent empty.
        QVERIFY(m_control->registerContent(entry(folder + QStringLiteral("/a.mp4"))));
        const QByteArray upload
            = dir + "%7C%7C3%7C%7C" + dir + "%5Ca.mp4%7C%7C" + md5Abc.toLatin1();
        expected = "promptly=on&pg_mode=write&rel_keyword=&reqbbs=&B_code=20&M_code=2010&title=T"
                   "&item_bold=&item_color=&contents=&file_ext[1]=mp4&duro_upload_list="
            + upload + "&duro_files=" + upload;
    }
    QCOMPARE(registeredBody(), expected);
    // The comparison above has already shown that there is exactly one request, so first() is
    // valid.
    const sitesim::Request sent = m_site->server().requests(writePath).first();
    QVERIFY(sent.tls);
    QCOMPARE(sent.header("Content-Type"),
        QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
}

// "sent" is the decoded rel_keyword value, "kept" is what the entry holds after registerContent(),
// which writes the normalised text back.
void tst_PaxendoRegistration::keywordsAreNormalised_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("kept");

    QTest::newRow("single spaces") << "a b c"
                                   << "a,b,c"
                                   << "a,b,c";
    QTest::newRow("two spaces") << "a  b c"
                                << "a,b,c"
                                << "a,b,c";
    QTest::newRow("four spaces") << "a    b"
                                 << "a,b"
                                 << "a,b";
    // Halving the pairs three times takes nine separators to five, three and two, so two commas
    // remain. Four would shrink to two and then one.
    QTest::newRow("nine spaces, three passes only") << "a         b"
                                                    << "a,,b"
                                                    << "a,,b";
    QTest::newRow("commas typed") << "a,, b"
                                  << "a,b"
                                  << "a,b";
    // Outer spaces are not trimmed; they turn into commas and so leave an empty keyword at both
    // ends.
    QTest::newRow("outer spaces") << " a b "
                                  << ",a,b,"
                                  << ",a,b,";
    // A tab is no separator: it becomes a space in the text sent, while the entry keeps the tab.
    QTest::newRow("tab simplified, not kept") << "a\tb"
                                              << "a b"
                                              << "a\tb";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void tst_PaxendoRegistration::keywordsAreNormalised()
{
    QFETCH(QString, keywords);
    QFETCH(QString, sent);
    QFETCH(QString, kept);
    QSharedPointer<CONTENT_DATA> content = entry(writeFile(QStringLiteral("k.mp4"), "abc"));
    content->keywords = keywords;
    QVERIFY(m_control->registerContent(content));
    // value(0) gives a default request when none was recorded, so the comparison reports a failure
    // instead of reading past the end of the list.
    const sitesim::Request request = m_site->server().requests(writePath).value(0);
    QCOMPARE(request.formValue(QStringLiteral("rel_keyword")), sent);
    QCOMPARE(content->keywords, kept);
}

// The flag is expected when the box is set or the category name contains 성인, so 성인 애니 counts as
// well.
void tst_PaxendoRegistration::adultFlag_data()
{
    QTest::addColumn<QString>("mainCateName");
    QTest::addColumn<bool>("isAdult");
    QTest::addColumn<bool>("sent");
    QTest::newRow("neither") << "영화" << false << false;
    QTest::newRow("adult box") << "영화" << true << true;
    QTest::newRow("adult category") << "성인" << false << true;
    QTest::newRow("category containing it") << "성인 애니" << false << true;
    QTest::newRow("both") << "성인" << true << true;
}

void tst_PaxendoRegistration::adultFlag()
{
    QFETCH(QString, mainCateName);
    QFETCH(bool, isAdult);
    QFETCH(bool, sent);
    QSharedPointer<CONTENT_DATA> content = entry(writeFile(QStringLiteral("a.mp4"), "abc"));
    content->mainCateName = mainCateName;
    content->isAdult = isAdult;
    QVERIFY(m_control->registerContent(content));
    // The ampersands on both sides make the search match the whole field. When the flag is off,
    // the field is left out and not sent empty.
    QCOMPARE(registeredBody().contains("&adult_chk=Y&"), sent);
}

// "checks" holds the expected item request bodies in order, "fields" the part of the registration
// body that must follow from the answers. One scripted answer serves both checks of a row.
void tst_PaxendoRegistration::titleItemsAreCheckedOnlyWhenNeeded_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArrayList>("checks");
    QTest::addColumn<QByteArray>("fields");

    QTest::newRow("no items") << false << "" << QByteArray("true") << QByteArrayList()
                              << QByteArray("&item_bold=&item_color=&");
    QTest::newRow("bold allowed") << true << "" << QByteArray("true")
                                  << QByteArrayList { "item=bold" }
                                  << QByteArray("&item_bold=bold&item_color=&");
    QTest::newRow("colour allowed")
        << false << "#00FF00" << QByteArray("true") << QByteArrayList { "item=color" }
        << QByteArray("&item_bold=&item_color=%2300FF00&");
    // The word true may stand inside other text, but its letter case counts, as the TRUE row below
    // shows.
    QTest::newRow("both allowed") << true << "#00FF00" << QByteArray("<b>true</b>")
                                  << QByteArrayList { "item=bold", "item=color" }
                                  << QByteArray("&item_bold=bold&item_color=%2300FF00&");
    // A refusal drops the title item but does not stop the registration, which goes out with the
    // two fields empty.
    QTest::newRow("both refused") << true << "#00FF00" << QByteArray("false")
                                  << QByteArrayList { "item=bold", "item=color" }
                                  << QByteArray("&item_bold=&item_color=&");
    QTest::newRow("capital TRUE is a refusal")
        << true << "#00FF00" << QByteArray("TRUE") << QByteArrayList { "item=bold", "item=color" }
        << QByteArray("&item_bold=&item_color=&");
    QTest::newRow("no answer") << true << "#00FF00" << QByteArray()
                               << QByteArrayList { "item=bold", "item=color" }
                               << QByteArray("&item_bold=&item_color=&");
}

void tst_PaxendoRegistration::titleItemsAreCheckedOnlyWhenNeeded()
{
    QFETCH(bool, bold);
    QFETCH(QString, colour);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArrayList, checks);
    QFETCH(QByteArray, fields);
    m_site->server().answer(itemPath, Answer::text(answer));
    QSharedPointer<CONTENT_DATA> content = entry(writeFile(QStringLiteral("a.mp4"), "abc"));
    content->titleBold = bold;
    content->titleColor = colour;
    QVERIFY(m_control->registerContent(content));

    // Item requests are noted by body and others by path, so one list shows kind, number and
    // order: for both items it is item=bold, item=color, then the write page. An unneeded check or
    // a second registration would appear as an extra element.
    QByteArrayList sent;
    const QList<sitesim::Request> requests = m_site->server().requests();
    for (const sitesim::Request &request : requests)
        sent.append(request.path == itemPath ? request.body : request.path);
    QCOMPARE(sent, checks + QByteArrayList { writePath });
    // The item checks declare EUC-KR, unlike the registration itself, which bodyIsByteExact()
    // expects as UTF-8.
    for (const sitesim::Request &request : m_site->server().requests(itemPath))
        QCOMPARE(request.header("Content-Type"),
            QByteArray("application/x-www-form-urlencoded; charset=EUC-KR"));
    QVERIFY2(registeredBody().contains(fields), registeredBody().constData());
}

// Large and small files mixed: the entries keep the order of the files,
// however the fingerprints finish.
void tst_PaxendoRegistration::uploadEntriesFollowTheFiles()
{
    QStringList paths;
    // Numbers divisible by three give files of 3 MiB or slightly more, such as f03 with 3145731
    // bytes; the others have as many bytes as their number, such as f04 with 4. Two-digit names
    // keep the name order equal to the order written.
    for (int i = 0; i < 12; ++i) {
        const QByteArray bytes(i % 3 == 0 ? 3 * 1024 * 1024 + i : i, char('a' + i));
        paths.append(writeFile(QStringLiteral("Y/f%1.bin").arg(i, 2, 10, QLatin1Char('0')), bytes));
    }
    QVERIFY(m_control->registerContent(entry(m_dir.filePath(QStringLiteral("Y")))));

    const sitesim::Request request = m_site->server().requests(writePath).value(0);
    const QString base = backslashed(m_dir.filePath(QStringLiteral("Y")));
    QStringList expected;
    for (const QString &path : qAsConst(paths)) {
        // The four texts go into one arg() call, which fills the places in a single pass, so a %
        // in a path is not taken for another place. The fingerprints come from fileFingerprint(),
        // so this case is about order and layout, not about the hash.
        expected.append(QStringLiteral("%1||%2||%3||%4")
                            .arg(base, QString::number(QFileInfo(path).size()), backslashed(path),
                                fileFingerprint(path)));
    }
    QCOMPARE(
        request.form().allQueryItemValues(QStringLiteral("duro_upload_list"), QUrl::FullyDecoded),
        expected);
    QCOMPARE(request.formValue(QStringLiteral("duro_files")), expected.join(QLatin1String("<>")));
    QCOMPARE(request.formValue(QStringLiteral("file_ext[12]")), QStringLiteral("bin"));
}

// Mixes readable files with two entries that give no fingerprint: a file without read permission
// and a folder listed as if it were a file. Both must keep their place and their recorded size.
void tst_PaxendoRegistration::unreadableFilesKeepTheirEntries()
{
    const QString folder = m_dir.filePath(QStringLiteral("Z"));
    QVERIFY(!writeFile(QStringLiteral("Z/1.mp4"), "abc").isEmpty());
    const QString locked = writeFile(QStringLiteral("Z/2.avi"), "locked bytes");
    QVERIFY(!writeFile(QStringLiteral("Z/3.wmv"), "abc").isEmpty());
    QSharedPointer<CONTENT_DATA> content = entry(folder);
    QCOMPARE(content->files.size(), 3);
    // Root can read a file whatever its permission bits, so under root the file counts as readable
    // and the expectations below change with canLock.
    const bool canLock = ::geteuid() != 0;
    if (canLock)
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // Position 1 puts the folder between 1.mp4 and 2.avi, so a dropped entry would shift the ones
    // after it.
    content->files.insert(1, m_dir.path(), 0);
    QVERIFY(m_control->registerContent(content));
    // Reading is allowed again before the comparisons, since a failed one leaves the function at
    // once.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const sitesim::Request request = m_site->server().requests(writePath).value(0);
    const QString base = backslashed(folder);
    // The size 12 was taken by the scan in entry(), before the file was locked. Wrapping in
    // QString(...) gives both branches of ?: the same type, as + may yield differing string
    // builder types.
    QStringList expected {
        base + QStringLiteral("||3||") + base + QStringLiteral("\\1.mp4||") + md5Abc,
        base + QStringLiteral("||0||") + backslashed(m_dir.path()) + QStringLiteral("||"),
        canLock ? QString(base + QStringLiteral("||12||") + base + QStringLiteral("\\2.avi||"))
                : QString(base + QStringLiteral("||12||") + base + QStringLiteral("\\2.avi||")
                    + fileFingerprint(locked)),
        base + QStringLiteral("||3||") + base + QStringLiteral("\\3.wmv||") + md5Abc,
    };
    QCOMPARE(
        request.form().allQueryItemValues(QStringLiteral("duro_upload_list"), QUrl::FullyDecoded),
        expected);
    QCOMPARE(request.formValue(QStringLiteral("file_ext[1]")), QStringLiteral("mp4"));
    // Extensions are numbered over the files that gave a fingerprint, not over the entries. When
    // the lock works, 2.avi is passed over and wmv becomes number 2; otherwise avi is 2 and wmv is
    // 3.
    QCOMPARE(request.formValue(QStringLiteral("file_ext[2]")),
        canLock ? QStringLiteral("wmv") : QStringLiteral("avi"));
    QCOMPARE(request.form().hasQueryItem(QStringLiteral("file_ext[3]")), !canLock);
}

void tst_PaxendoRegistration::vanishedFileKeepsItsEntry()
{
    const QString movie = writeFile(QStringLiteral("V/movie.mp4"), "abc");
    const QString poster = writeFile(QStringLiteral("V/poster.jpg"), "abc");
    QSharedPointer<CONTENT_DATA> content = entry(m_dir.filePath(QStringLiteral("V")));
    QCOMPARE(content->files.size(), 2);
    // Removed between the scan and the registration, so the entry has its size of 3 but nothing
    // left to fingerprint.
    QVERIFY(QFile::remove(movie));
    QVERIFY(m_control->registerContent(content));

    const sitesim::Request request = m_site->server().requests(writePath).value(0);
    const QString base = backslashed(m_dir.filePath(QStringLiteral("V")));
    QCOMPARE(
        request.form().allQueryItemValues(QStringLiteral("duro_upload_list"), QUrl::FullyDecoded),
        QStringList({ base + QStringLiteral("||3||") + backslashed(movie) + QStringLiteral("||"),
            base + QStringLiteral("||3||") + backslashed(poster) + QStringLiteral("||")
                + md5Abc }));
    // The lost mp4 uses up no number, so jpg comes first and there is no second.
    QCOMPARE(request.formValue(QStringLiteral("file_ext[1]")), QStringLiteral("jpg"));
    QVERIFY(!request.form().hasQueryItem(QStringLiteral("file_ext[2]")));
}

// "calls" is the engine's whole log: init, one info per file_idx element, then end with user and
// key. A single file is registered in each row, so the number of info calls follows the answer and
// not the files.
void tst_PaxendoRegistration::engineGetsTheSitesIndexesAndKey_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("numbers in order")
        << QByteArray(R"({"error":"","file_idx":[1001,7,1002],"enc_key":"K3y","userid":"kim"})")
        << QStringList { "init", "info:1001", "info:7", "info:1002", "end:kim,K3y" };
    // A text other than error counts as success too, not just the empty one.
    QTest::newRow("any case of a non-error")
        << QByteArray(R"({"error":"ok","file_idx":[5],"enc_key":"k","userid":"u"})")
        << QStringList { "init", "info:5", "end:u,k" };
    // Elements that are no int still cause a call, with 0: the text "12" is not converted, and
    // 1e300 does not fit an int. 3.0 is integral and gives 3.
    QTest::newRow("elements that are not numbers") << QByteArray(
        R"({"error":"","file_idx":["12",null,true,3.0,-4,1e300,{"a":1}],"enc_key":"k","userid":"u"})")
                                                   << QStringList { "init", "info:0", "info:0",
                                                          "info:0", "info:3", "info:-4", "info:0",
                                                          "info:0", "end:u,k" };
    // Fractions are neither rounded nor cut: 3.7 gives 0, not 3 or 4.
    QTest::newRow("numbers that are not integral")
        << QByteArray(R"({"error":"","file_idx":[3.7,-0.5,2.000001,8],"enc_key":"k","userid":"u"})")
        << QStringList { "init", "info:0", "info:0", "info:0", "info:8", "end:u,k" };
    // Without a usable array the engine is still started and ended, with no info call between.
    QTest::newRow("no file_idx") << QByteArray(R"({"error":"","enc_key":"k","userid":"u"})")
                                 << QStringList { "init", "end:u,k" };
    QTest::newRow("file_idx an object")
        << QByteArray(R"({"error":"","file_idx":{"0":1},"enc_key":"k","userid":"u"})")
        << QStringList { "init", "end:u,k" };
    QTest::newRow("key and user missing") << QByteArray(R"({"error":"","file_idx":[1]})")
                                          << QStringList { "init", "info:1", "end:," };
    QTest::newRow("key and user numbers")
        << QByteArray(R"({"error":"","file_idx":[1],"enc_key":5,"userid":6})")
        << QStringList { "init", "info:1", "end:," };
}

void tst_PaxendoRegistration::engineGetsTheSitesIndexesAndKey()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, calls);
    m_site->server().answer(writePath, Answer::json(answer));
    QVERIFY(m_control->registerContent(entry(writeFile(QStringLiteral("a.mp4"), "abc"))));
    QCOMPARE(engineCalls(), calls);
    QCOMPARE(m_alerts->texts(), QStringList());
}

// A failed registration must raise one alert and leave the engine alone. Several refusals carry a
// file_idx on purpose, as it must not reach the engine.
void tst_PaxendoRegistration::failedRegistrationCallsNoEngine_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("alert");

    QTest::newRow("site refuses") << QByteArray(
        R"({"error":"error","msg":"제목이 너무 깁니다.","file_idx":[1]})")
                                  << false << QStringLiteral("제목이 너무 깁니다.");
    QTest::newRow("refusal in capitals")
        << QByteArray(R"({"error":"ERROR","msg":"x","file_idx":[1]})") << false << "x";
    // Never an empty alert: no answer is a network failure, an answer
    // without a text of the site's still a refusal.
    const QString network = QStringLiteral("네트워크 통신에 실패 하였습니다.");
    const QString refused = QStringLiteral("사이트가 컨텐츠 등록을 받지 않았습니다.");
    QTest::newRow("message not a text")
        << QByteArray(R"({"error":"error","msg":["x"],"file_idx":[1]})") << false << refused;
    // The error value has to be a text to mean success. The number 0 is a refusal, and the site's
    // msg is still shown.
    QTest::newRow("error not a text")
        << QByteArray(R"({"error":0,"msg":"m","file_idx":[1],"enc_key":"k"})") << false << "m";
    QTest::newRow("no error key") << QByteArray(R"({"file_idx":[1],"enc_key":"k"})") << false
                                  << refused;
    QTest::newRow("not JSON") << QByteArray("<html>500</html>") << false << network;
    QTest::newRow("JSON array") << QByteArray(R"([{"error":""}])") << false << network;
    QTest::newRow("empty answer") << QByteArray() << false << network;
    QTest::newRow("50 MB answer") << QByteArray(50 * 1024 * 1024, ' ') << false << network;
    QTest::newRow("silent site") << QByteArray() << true << network;
}

void tst_PaxendoRegistration::failedRegistrationCallsNoEngine()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, silent);
    QFETCH(QString, alert);
    Answer scripted = Answer::json(answer);
    if (silent) {
        // The engine folder is written again beside the short timeout so that the new conf has
        // both. The macro is joined to the literals around it, so it must expand to a string
        // literal.
        QVERIFY(m_site->rewriteConf(
            "[network]\ntimeout_ms=300\n[engine]\nfolder=" PAXENDO_SITE_TEST_ENGINE_DIR "\n"));
        scripted.never = true;
    }
    m_site->server().answer(writePath, scripted);
    QVERIFY(!m_control->registerContent(entry(writeFile(QStringLiteral("a.mp4"), "abc"))));
    QCOMPARE(m_alerts->texts(), QStringList { alert });
    QCOMPARE(engineCalls(), QStringList());
}

void tst_PaxendoRegistration::withoutLoginTheDemoSiteRefuses()
{
    // Unscripted, the simulator answers as the demo site does. This control has not called
    // login(), so the alert carries the site's own refusal.
    m_site->server().unscript(writePath);
    QVERIFY(!m_control->registerContent(entry(writeFile(QStringLiteral("a.mp4"), "abc"))));
    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("로그인 후 이용해 주세요.") });
    QCOMPARE(engineCalls(), QStringList());
}

void tst_PaxendoRegistration::nullEntrySendsNothing()
{
    QVERIFY(!m_control->registerContent(QSharedPointer<CONTENT_DATA>()));
    // Without a path, requests() covers the item page as well as the write page.
    QVERIFY(m_site->server().requests().isEmpty());
}

// The whole road on the default site with the shipped engine: login,
// registration with the session, the engine's journal, the new list entry.
void tst_PaxendoRegistration::demoSiteRegistersAndListsTheEntry()
{
    m_site->server().unscript(writePath);
    m_site->server().unscript(itemPath);
    QVERIFY(useEngines(PAXENDO_REFERENCE_ENGINE_DIR));
    const QString journal = m_dir.filePath(QStringLiteral("journal.jsonl"));
    // Set before the engine is initialised, and inside m_dir so that cleanup() removes the
    // journal.
    qputenv("PAXENDO_ENGINE_JOURNAL", journal.toLocal8Bit());
    // A second control is needed because init() has already initialised m_control with the test
    // engine.
    wwPaxendoControl control;
    QVERIFY(control.initUploadEngine());
    QString nickname;
    QString message;
    // The registration and the list query below go through this same control, as the site wants
    // them to come with its login.
    QVERIFY(control.login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));

    writeFile(QStringLiteral("D/1.mp4"), "abc");
    writeFile(QStringLiteral("D/2.mp4"), "abcd");
    QSharedPointer<CONTENT_DATA> content = entry(m_dir.filePath(QStringLiteral("D")));
    content->title = QStringLiteral("새 데모 자료");
    content->titleBold = true;
    QVERIFY(control.registerContent(content));
    QVERIFY(m_site->server().requests(writePath).value(0).body.contains("&item_bold=bold&"));

    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList calls;
    // The journal has one JSON object per line. The piece after the last newline parses to an
    // empty object and is skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        if (!call.isEmpty())
            calls.append(call.value("call").toString() + QLatin1Char(' ')
                + QString::fromUtf8(
                    QJsonDocument(call.value("args").toArray()).toJson(QJsonDocument::Compact)));
    }
    // Two files give two indexes, 50001 and 50002, between init and end. The key is expected as
    // asterisks in the journal.
    QCOMPARE(calls,
        QStringList({ R"(UpLoadInit() [])", R"(UpLoadInfo(const QString&) ["50001"])",
            R"(UpLoadInfo(const QString&) ["50002"])",
            R"(UpLoadEnd(const QString&, const QString&) ["demo","********"])" }));

    QStringList titles;
    // The tail auto &&... takes the remaining callback arguments, which are not compared here. The
    // new entry must come first, with state 2.
    QVERIFY(control.queryContentList(QString(), QString(), 10,
        [&titles](const QString &, int state, const QString &title, auto &&...) {
            titles.append(title + QLatin1Char(':') + QString::number(state));
        }));
    QCOMPARE(titles.value(0), QStringLiteral("새 데모 자료:2"));
    qunsetenv("PAXENDO_ENGINE_JOURNAL");
}

// The Q_OBJECT class is defined in this source file, so moc's output has to be included below it.
QTEST_MAIN(tst_PaxendoRegistration)
#include "tst_paxendoregistration.moc"
