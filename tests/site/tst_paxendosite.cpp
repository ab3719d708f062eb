/*
 * Drives PaxendoSite against the server of a SiteFixture: it builds an upload entry, logs in,
 * registers a content and finds it in the list, and takes a refusal. One fixture serves the whole
 * run, and init() clears its request log and a scripted answer before each function. The engine
 * comes from the folder named in the configuration handed to the fixture, and it records its
 * calls, so the registration can be checked from the engine's side as well as the site's.
 */
#include "data/contentdata.h"
#include "site/filefingerprint.h"
#include "site/paxendosite.h"
#include "site/uploadenginehost.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/testfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {

// At namespace scope it is constructed before main(), so before the application object and the
// fixture exist.
IsolatedHome home;

} // namespace

// The site's exchanges in a program without widgets (a core application,
// linked without QtWidgets): what a window-less program can do with them.
class tst_PaxendoSite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void uploadEntryCarriesTheGivenFingerprint_data();
    void uploadEntryCarriesTheGivenFingerprint();
    void logsInRegistersAndLists();
    void refusalHandsBackTheSitesMessage();

private:
    QString writeFile(const QString &relativePath, const QByteArray &bytes);

    QTemporaryDir m_dir;
    SiteFixture *m_site = nullptr;
};

void tst_PaxendoSite::initTestCase()
{
    // QTEST_GUILESS_MAIN creates a plain QCoreApplication, so the cast gives null. A GUI
    // application would stop the run here, before the first test function.
    QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    QVERIFY(m_dir.isValid());
    m_site = new SiteFixture(QByteArray("[engine]\nfolder=") + PAXENDO_SITE_TEST_ENGINE_DIR + "\n");
    QVERIFY(m_site->isReady());
}

void tst_PaxendoSite::cleanupTestCase()
{
    delete m_site;
}

void tst_PaxendoSite::init()
{
    m_site->server().clearRequests();
    // refusalHandsBackTheSitesMessage() scripts this path. Left in place, that answer would also
    // refuse the registration in logsInRegistersAndLists(), whatever order the functions run in.
    m_site->server().unscript("/module/contents_write.php");
}

QString tst_PaxendoSite::writeFile(const QString &relativePath, const QByteArray &bytes)
{
    return writeTestFile(m_dir.path(), relativePath, bytes);
}

void tst_PaxendoSite::uploadEntryCarriesTheGivenFingerprint_data()
{
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<QString>("size");
    QTest::newRow("a readable file")
        << QStringLiteral("900150983cd24fb0d6963f7d28e17f72") << QStringLiteral("3");
    // The test writes the same three bytes for both rows, so the 0 follows from the missing
    // fingerprint and not from the file.
    QTest::newRow("no fingerprint: size 0") << QString() << QStringLiteral("0");
}

// The fingerprint is handed in; nothing is read from the file for it.
void tst_PaxendoSite::uploadEntryCarriesTheGivenFingerprint()
{
    QFETCH(QString, fingerprint);
    QFETCH(QString, size);
    const QString path = writeFile(QStringLiteral("E/a.mp4"), "abc");

    const QString entry
        = PaxendoSite::uploadEntry(QStringLiteral("/x/E"), QFileInfo(path), fingerprint);

    // The expected entry has backslashes in both paths: folder /x/E becomes \x\E, giving
    // \x\E||3||path||fingerprint. Without a fingerprint the entry still ends in the last
    // separator. The replacement is done by hand because QDir::toNativeSeparators() leaves slashes
    // alone outside Windows.
    QString native = path;
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QCOMPARE(entry,
        QStringLiteral("\\x\\E||") + size + QStringLiteral("||") + native + QStringLiteral("||")
            + fingerprint);
}

void tst_PaxendoSite::logsInRegistersAndLists()
{
    QNetworkAccessManager manager;
    UploadEngineHost engine;
    QVERIFY(engine.setControl(paxendoUploadEngineClassId()));
    PaxendoSite site(&manager, &engine);
    QString nickname;
    QString message;
    QVERIFY(site.login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));

    CONTENT_DATA content;
    // The content's path is the folder R, not the file in it. It must be set before
    // scanContentFiles(), which fills content.files; the one file gives the one upload entry
    // expected below.
    content.path = QFileInfo(writeFile(QStringLiteral("R/1.mp4"), "abc")).absolutePath();
    content.title = QStringLiteral("창 없이 등록");
    content.mainCateCode = QStringLiteral("20");
    content.subCateCode = QStringLiteral("2010");
    content.scanContentFiles();
    QStringList uploadList;
    QString refusal;
    QVERIFY2(site.registerContent(content, uploadList, refusal), qPrintable(refusal));

    QCOMPARE(uploadList.size(), 1);
    // The fingerprint is the last field of an entry, so comparing the end is enough.
    QVERIFY(uploadList.first().endsWith(fileFingerprint(content.files.path(0))));
    const QStringList calls = engine.dynamicCall("calls()").toStringList();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0), QStringLiteral("init"));
    QVERIFY2(calls.at(1).startsWith(QLatin1String("info:5")), qPrintable(calls.at(1)));
    QVERIFY2(calls.at(2).startsWith(QLatin1String("end:demo,")), qPrintable(calls.at(2)));
    QStringList titles;
    // The callback keeps the third argument, the title, and swallows the rest in a parameter pack.
    QVERIFY(site.queryContentList(QString(), QString(), 10,
        [&titles](const QString &, int, const QString &title, auto &&...) { titles << title; }));
    QVERIFY(titles.contains(QStringLiteral("창 없이 등록")));
}

void tst_PaxendoSite::refusalHandsBackTheSitesMessage()
{
    m_site->server().answer("/module/contents_write.php",
        sitesim::Answer::json(R"({"error":"error","msg":"제목이 없습니다."})"));
    QNetworkAccessManager manager;
    UploadEngineHost engine;
    // Neither a login nor setControl() comes first and the content is empty, so the test rests on
    // the scripted answer alone: its msg must come back unchanged in refusal.
    PaxendoSite site(&manager, &engine);
    CONTENT_DATA content;
    QStringList uploadList;
    QString refusal;

    QVERIFY(!site.registerContent(content, uploadList, refusal));

    QCOMPARE(refusal, QStringLiteral("제목이 없습니다."));
}

QTEST_GUILESS_MAIN(tst_PaxendoSite)
#include "tst_paxendosite.moc"
