/*
 * Calls the engine through UploadEngineHost::dynamicCall() and reads back the journal it writes,
 * one JSON object a line with the call, its arguments and the time. PAXENDO_ENGINE_JOURNAL names
 * the journal file, and journal() reads the same variable, so a test that redirects it moves both
 * sides. The configuration is pointed at the engine's folder once, before init() makes a new host
 * for each function.
 */
#include "site/uploadenginehost.h"
#include "tests/common/sitefixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char *const engineId = "{734D67B3-9BD8-49eb-B49F-44306A015DC6}";
}

// The reference engine, loaded through the host from the folder the configuration names.
class tst_ReferenceEngine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void journalsEveryCallInOrder();
    void masksOnlyTheKey_data();
    void masksOnlyTheKey();
    void journalIsCompleteWhenTheCallReturns();
    void defaultJournalIsInAppLocalData();
    void unwritableJournalWarnsAndGoesOn();

private:
    QList<QJsonObject> journal() const;

    QTemporaryDir m_dir;
    SiteFixture m_site;
    UploadEngineHost *m_host = nullptr;
};

void tst_ReferenceEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // In test mode QStandardPaths answers with test folders in place of the user's own. On Unix
    // they lie below the home folder, which defaultJournalIsInAppLocalData() relies on when it
    // changes HOME.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_site.isReady());
    QVERIFY(m_site.rewriteConf("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n"));
}

void tst_ReferenceEngine::init()
{
    // The engine appends to an existing journal, so lines of the function before would upset the
    // counts.
    QFile::remove(m_dir.filePath(QStringLiteral("journal.jsonl")));
    // Set again for each function because two of them change the variable and leave it changed.
    qputenv(
        "PAXENDO_ENGINE_JOURNAL", m_dir.filePath(QStringLiteral("journal.jsonl")).toLocal8Bit());
    m_host = new UploadEngineHost;
    QVERIFY(m_host->setControl(QLatin1String(engineId)));
}

void tst_ReferenceEngine::cleanup()
{
    delete m_host;
    m_host = nullptr;
}

QList<QJsonObject> tst_ReferenceEngine::journal() const
{
    // A file that cannot be opened gives an empty list, just like an empty journal. The empty
    // piece after the last newline is dropped, while a line that is not valid JSON still counts,
    // as an empty object.
    QFile file(qEnvironmentVariable("PAXENDO_ENGINE_JOURNAL"));
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

void tst_ReferenceEngine::journalsEveryCallInOrder()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    m_host->dynamicCall("UpLoadInit()");
    m_host->dynamicCall("UpLoadInfo(const QString&)", { "1001" });
    m_host->dynamicCall("UpLoadInfo(const QString&)", { "C:\\x||5||C:\\x\\a b.mp4||" });
    m_host->dynamicCall("UpLoadEnd(const QString&, const QString&)", { "kim", "s3cr3t-key" });

    const QList<QJsonObject> lines = journal();
    QCOMPARE(lines.size(), 4);
    const QStringList calls { "UpLoadInit()", "UpLoadInfo(const QString&)",
        "UpLoadInfo(const QString&)", "UpLoadEnd(const QString&, const QString&)" };
    // The first call has no arguments and gives an empty array. The ten characters of the key come
    // out as eight asterisks; the user name before it stays readable.
    const QList<QJsonArray> arguments { {}, { "1001" }, { "C:\\x||5||C:\\x\\a b.mp4||" },
        { "kim", "********" } };
    // A wrong number of lines has already ended the test above, so the index stays within calls
    // and arguments.
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines.at(i).value("call").toString(), calls.at(i));
        QCOMPARE(lines.at(i).value("args").toArray(), arguments.at(i));
        const QDateTime time
            = QDateTime::fromString(lines.at(i).value("time").toString(), Qt::ISODateWithMs);
        QVERIFY(time.isValid());
        QVERIFY(time >= before && time <= QDateTime::currentDateTimeUtc());
    }
}

void tst_ReferenceEngine::masksOnlyTheKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("journalled");
    // Keys of six and of two characters give the same eight asterisks, so the mask does not tell
    // the length. An empty key stays empty, which keeps a call without a key recognisable.
    QTest::newRow("key") << QStringLiteral("abc123") << QStringLiteral("********");
    QTest::newRow("Korean key") << QStringLiteral("열쇠") << QStringLiteral("********");
    QTest::newRow("no key") << QString() << QString();
}

void tst_ReferenceEngine::masksOnlyTheKey()
{
    QFETCH(QString, key);
    QFETCH(QString, journalled);
    m_host->dynamicCall("UpLoadEnd(const QString&, const QString&)", { "user", key });
    QFile file(qEnvironmentVariable("PAXENDO_ENGINE_JOURNAL"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The raw text is searched, so the key may not turn up in another field either. The empty key
    // is left out because every text contains the empty string.
    if (!key.isEmpty())
        QVERIFY(!text.contains(key.toUtf8()));
    // value(0) gives an empty object if nothing was journalled, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(journal().value(0).value("args").toArray(), QJsonArray({ "user", journalled }));
}

void tst_ReferenceEngine::journalIsCompleteWhenTheCallReturns()
{
    for (int i = 0; i < 20; ++i) {
        m_host->dynamicCall("UpLoadInfo(const QString&)", { QString::number(i) });
        // The journal is read while the host is still alive, so a line held back until the engine
        // is unloaded would be missed. After the call with 4, for example, there must be five
        // lines, the last one holding "4".
        const QList<QJsonObject> lines = journal();
        QCOMPARE(lines.size(), i + 1);
        QCOMPARE(lines.last().value("args").toArray(), QJsonArray { QString::number(i) });
    }
}

void tst_ReferenceEngine::defaultJournalIsInAppLocalData()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("PAXENDO_ENGINE_JOURNAL");
    // Both names are part of the AppLocalDataLocation path, so they have to be set before expected
    // is worked out and before the engine is called.
    QCoreApplication::setOrganizationName(QStringLiteral("Paxendo"));
    QCoreApplication::setApplicationName(QStringLiteral("zezar_ivoduv"));
    const QString expected
        = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
              .filePath(QStringLiteral("upload-engine.jsonl"));
    QVERIFY(expected.startsWith(home.path()));

    m_host->dynamicCall("UpLoadInit()");
    // HOME goes back before the checks that follow, since a failing one leaves the function at
    // once.
    qputenv("HOME", oldHome);
    QVERIFY(QFile::exists(expected));
    // journal() knows only the file the variable names, so the variable is pointed at the default
    // file before reading.
    qputenv("PAXENDO_ENGINE_JOURNAL", expected.toLocal8Bit());
    QCOMPARE(journal().size(), 1);
}

void tst_ReferenceEngine::unwritableJournalWarnsAndGoesOn()
{
    // A folder cannot be opened for writing, whatever rights the user running the test has.
    qputenv("PAXENDO_ENGINE_JOURNAL", m_dir.path().toLocal8Bit());
    // Has to be announced before the call. The test also fails if the warning does not come; the
    // pattern leaves the rest of its text open.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^reference engine: cannot write journal")));
    m_host->dynamicCall("UpLoadInit()");
    QVERIFY(QFileInfo(m_dir.path()).isDir());
}

QTEST_GUILESS_MAIN(tst_ReferenceEngine)
#include "tst_referenceengine.moc"
