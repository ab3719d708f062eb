/*
 * Loads upload engines from plugin files by class id and calls their methods by written signature,
 * against a plugin made for these tests. Before each test row init() builds a new site fixture
 * whose configuration names that plugin's folder; a test then gives a host the id with
 * setControl() and runs methods through dynamicCall(). The test engine keeps a log of what was
 * called, and callsOf() reads it back by the same route, so a test sees both the value returned
 * and what really ran. Refusals are checked by their warning as well as by the result.
 */
#include "site/uploadenginehost.h"
#include "tests/common/sitefixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString testEngineId = QStringLiteral("{5E1F0C2A-7B3D-4C8E-9A61-2D4F8B0E3C17}");
// Compared word for word with the second entry of engineFolders(), so the build must spell this
// path as the host gives it back.
const QString testEngineDir = QStringLiteral(PAXENDO_TEST_ENGINE_DIR);
} // namespace

class tst_UploadEngineHost : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findsEngineByClassId_data();
    void findsEngineByClassId();
    void unknownClassIdFails_data();
    void unknownClassIdFails();
    void skipsFilesThatAreNotPlugins();
    void searchesProgramFolderThenConfiguredFolder();

    void dynamicCallInvokesMatchingMethod_data();
    void dynamicCallInvokesMatchingMethod();
    void badCallWarnsAndCallsNothing_data();
    void badCallWarnsAndCallsNothing();
    void callWithoutEngineWarns();
    void everyControlGetsAFreshEngine();

private:
    void useEngineFolder(const QString &folder);
    static QStringList callsOf(UploadEngineHost &host);

    QTemporaryDir m_dir;
    // Built anew by init() for each row, so a configuration rewritten by one test does not reach
    // the next.
    std::unique_ptr<SiteFixture> m_site;
};

void tst_UploadEngineHost::init()
{
    QVERIFY(m_dir.isValid());
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    useEngineFolder(testEngineDir);
}

void tst_UploadEngineHost::cleanup()
{
    m_site.reset();
}

// A failed QVERIFY returns from this helper alone: the failure is recorded, but the calling test
// runs on. An empty folder writes "folder=", which stands for no configured folder.
void tst_UploadEngineHost::useEngineFolder(const QString &folder)
{
    QVERIFY(m_site->rewriteConf("[engine]\nfolder=" + folder.toUtf8() + "\n"));
}

QStringList tst_UploadEngineHost::callsOf(UploadEngineHost &host)
{
    // An invalid result also turns into an empty list, so an empty log means something only where
    // a preceding check shows that the host has its engine.
    return host.dynamicCall("calls()").toStringList();
}

void tst_UploadEngineHost::findsEngineByClassId_data()
{
    QTest::addColumn<QString>("classId");
    QTest::newRow("as declared") << testEngineId;
    // The constant is already in capitals, so this row is the one that shows letter case to be
    // ignored.
    QTest::newRow("lower case") << testEngineId.toLower();
    QTest::newRow("upper case") << testEngineId.toUpper();
}

void tst_UploadEngineHost::findsEngineByClassId()
{
    QFETCH(QString, classId);
    UploadEngineHost host;
    QVERIFY(host.isNull());
    QVERIFY(host.setControl(classId));
    QVERIFY(!host.isNull());
    // The class name proves that an object of the wanted plugin was made, which isNull() alone
    // cannot tell.
    QCOMPARE(host.engine()->metaObject()->className(), "TestEngine");
}

void tst_UploadEngineHost::unknownClassIdFails_data()
{
    QTest::addColumn<QString>("classId");
    QTest::newRow("other id") << QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    // Drops the first and last of the 38 characters; the bare 36 must not match, so the braces are
    // part of the id.
    QTest::newRow("without braces") << testEngineId.mid(1, testEngineId.size() - 2);
    QTest::newRow("empty") << QString();
}

void tst_UploadEngineHost::unknownClassIdFails()
{
    QFETCH(QString, classId);
    UploadEngineHost host;
    // Has to stand before the call that warns. Qt Test also fails the row if the announced message
    // does not come, so this checks the warning and does not just hide it.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^upload engine: no plugin declares")));
    QVERIFY(!host.setControl(classId));
    QVERIFY(host.isNull());
}

void tst_UploadEngineHost::skipsFilesThatAreNotPlugins()
{
    const QString folder = m_dir.filePath(QStringLiteral("engines"));
    QVERIFY(QDir().mkpath(folder));
    // The names put the junk before the real plugin, "libaaa" before "libzzz", so in a search by
    // name a host that gave up at the first unloadable file would not reach the engine.
    QFile junk(QDir(folder).filePath(QStringLiteral("libaaa-junk.so")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the E
    // would be read as part of the escape. The four leading bytes are those of a real ELF library.
    junk.write("\x7f"
               "ELF not really a library");
    junk.close();
    QFile text(QDir(folder).filePath(QStringLiteral("readme.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    useEngineFolder(folder);

    UploadEngineHost host;
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^upload engine: no plugin declares")));
    QVERIFY(!host.setControl(testEngineId));

    // Found by wildcard, since prefix and suffix of a library's name differ between platforms.
    // With no match value(0) is an empty QFileInfo and the path is empty, which the next check
    // reports.
    const QString plugin = QDir(testEngineDir)
                               .entryInfoList({ QStringLiteral("*testengine*") }, QDir::Files)
                               .value(0)
                               .absoluteFilePath();
    QVERIFY(!plugin.isEmpty());
    QVERIFY(QFile::copy(plugin, QDir(folder).filePath(QStringLiteral("libzzz-engine.so"))));
    // The same host succeeds after its failed search, so a failure must not be remembered.
    QVERIFY(host.setControl(testEngineId));
}

void tst_UploadEngineHost::searchesProgramFolderThenConfiguredFolder()
{
    const QString besideProgram
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("engines"));
    QCOMPARE(UploadEngineHost::engineFolders(), QStringList({ besideProgram, testEngineDir }));
    // An empty setting must add no entry at all, not an empty path. The list follows the rewritten
    // configuration without any host being made.
    useEngineFolder(QString());
    QCOMPARE(UploadEngineHost::engineFolders(), QStringList { besideProgram });
}

void tst_UploadEngineHost::dynamicCallInvokesMatchingMethod_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QStringList>("calls");

    // The invalid variant is what dynamicCall() returns for a method without a result.
    const QVariant none;
    QTest::newRow("no arguments") << QByteArray("UpLoadInit()") << QVariantList() << none
                                  << QStringList { "init" };
    QTest::newRow("reference argument") << QByteArray("UpLoadInfo(const QString&)")
                                        << QVariantList { "7" } << none << QStringList { "info:7" };
    QTest::newRow("normalised form") << QByteArray("UpLoadInfo(QString)") << QVariantList { "8" }
                                     << none << QStringList { "info:8" };
    // This and the two rows above name one method: without its spaces, const and reference sign
    // the text becomes "UpLoadInfo(QString)", Qt's normalised form.
    QTest::newRow("spaced form") << QByteArray(" UpLoadInfo ( const QString & ) ")
                                 << QVariantList { "9" } << none << QStringList { "info:9" };
    QTest::newRow("two arguments")
        << QByteArray("UpLoadEnd(const QString&, const QString&)") << QVariantList { "kim", "key" }
        << none << QStringList { "end:kim,key" };
    // A null QString in a variant is still a valid variant, so the call goes through; the invalid
    // variant among the bad calls is refused.
    QTest::newRow("empty text argument")
        << QByteArray("UpLoadInfo(const QString&)") << QVariantList { QString() } << none
        << QStringList { "info:" };
    // The text "2" becomes an int and the int 40 a qint64, so the engine adds 2 + 40 and returns
    // 42.
    QTest::newRow("numbers converted") << QByteArray("add(int,qint64)") << QVariantList { "2", 40 }
                                       << QVariant(42) << QStringList { "add" };
    // This overload leaves nothing in the log; the returned text shows that it ran.
    QTest::newRow("result returned")
        << QByteArray("join(QString,QString)") << QVariantList { "a", "b" }
        << QVariant(QStringLiteral("a+b")) << QStringList();
    // The one-parameter join() logs and returns nothing, so the signature, not the name, must
    // choose between the two. The number 5 arrives as text.
    QTest::newRow("overload by signature")
        << QByteArray("join(QString)") << QVariantList { 5 } << none << QStringList { "join:5" };
}

void tst_UploadEngineHost::dynamicCallInvokesMatchingMethod()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QStringList, calls);

    UploadEngineHost host;
    QVERIFY(host.setControl(testEngineId));
    QCOMPARE(host.dynamicCall(signature.constData(), arguments), result);
    QCOMPARE(callsOf(host), calls);
}

void tst_UploadEngineHost::badCallWarnsAndCallsNothing_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("unknown method") << QByteArray("UpLoadStart()") << QVariantList();
    // Arguments are converted to the declared types, but the signature itself has to match: no
    // UpLoadInfo() takes an int, although 1 could be turned into text.
    QTest::newRow("unknown parameter types") << QByteArray("UpLoadInfo(int)") << QVariantList { 1 };
    QTest::newRow("not a signature") << QByteArray("((") << QVariantList();
    QTest::newRow("empty signature") << QByteArray() << QVariantList();
    QTest::newRow("argument missing") << QByteArray("UpLoadInfo(const QString&)") << QVariantList();
    QTest::newRow("argument too many") << QByteArray("UpLoadInit()") << QVariantList { "x" };
    // A failed conversion must stop the call; passing 0 for "abc" would leave "add" in the log.
    QTest::newRow("text for a number")
        << QByteArray("add(int,qint64)") << QVariantList { "abc", 1 };
    QTest::newRow("invalid argument")
        << QByteArray("UpLoadInfo(const QString&)") << QVariantList { QVariant() };
    // The explicit QVariant keeps the list as one argument, so the count is right and the refusal
    // comes from the type.
    QTest::newRow("list for a text") << QByteArray("UpLoadInfo(const QString&)")
                                     << QVariantList { QVariant(QVariantList { 1, 2 }) };
}

void tst_UploadEngineHost::badCallWarnsAndCallsNothing()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, arguments);

    UploadEngineHost host;
    QVERIFY(host.setControl(testEngineId));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^upload engine: ")));
    QVERIFY(!host.dynamicCall(signature.constData(), arguments).isValid());
    // Read through the same host, which also shows that it still takes good calls after a bad one.
    QCOMPARE(callsOf(host), QStringList());
}

void tst_UploadEngineHost::callWithoutEngineWarns()
{
    UploadEngineHost host;
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^upload engine: no engine for")));
    QVERIFY(!host.dynamicCall("UpLoadInit()").isValid());
}

void tst_UploadEngineHost::everyControlGetsAFreshEngine()
{
    UploadEngineHost first;
    UploadEngineHost second;
    QVERIFY(first.setControl(testEngineId));
    QVERIFY(second.setControl(testEngineId));
    first.dynamicCall("UpLoadInit()");
    QCOMPARE(callsOf(first), QStringList { "init" });
    QCOMPARE(callsOf(second), QStringList());

    // Loading the same id again replaces the engine: the "init" logged above is gone.
    QVERIFY(first.setControl(testEngineId));
    QCOMPARE(callsOf(first), QStringList());
    first.clear();
    QVERIFY(first.isNull());
}

// No window is needed, but applicationDirPath() needs the core application that this macro
// creates.
QTEST_GUILESS_MAIN(tst_UploadEngineHost)
#include "tst_uploadenginehost.moc"
