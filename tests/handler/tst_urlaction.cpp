#include "tests/common/sitefixture.h"
#include "tests/handler/hovlinkrun.h"
#include "tools/sitesim/phpform.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using sitesim::Answer;

Q_DECLARE_METATYPE(sitesim::Answer)

namespace {

const QByteArray listPath = "/module/tab8_1.php";
const QByteArray engineConf = "\n[engine]\nfolder=" PAXENDO_RECORDING_ENGINE_DIR "\n";
const QString listWarning = QStringLiteral("[resume] 업로드 대상 목록 조회 실패 또는 빈 목록 :");
const QString refusal = QStringLiteral("[hovlink] URL을 처리하지 않습니다 :");

// The list the site answers in most cases, and the calls it gives for the
// user "bob" with the key "k3y".
const QByteArray threeEntries = R"({"list":["50001","50002","50003"]})";
const QStringList threeCalls { QStringLiteral("created []"), QStringLiteral("UpLoadInit() []"),
    QStringLiteral("UpLoadInfo(const QString&) [\"50001\"]"),
    QStringLiteral("UpLoadInfo(const QString&) [\"50002\"]"),
    QStringLiteral("UpLoadInfo(const QString&) [\"50003\"]"),
    QStringLiteral("UpLoadEnd(const QString&, const QString&) [\"bob\",\"k3y\"]") };
const QString threeEntriesLine = QStringLiteral("(50001, 50002, 50003)");

QString demoUrl(const QString &action = QStringLiteral("resume"))
{
    return QStringLiteral("paxendoupload://%1?user=bob&userpw=k3y&item=7").arg(action);
}

// The URL with one more query item, padded to exactly the length given.
QString urlOfLength(int length)
{
    const QString url = demoUrl() + QLatin1String("&pad=");
    return url + QString(length - url.size(), QLatin1Char('x'));
}

} // namespace

// hovlink started with paxendoupload:// URLs against sitesim. It runs from a
// copy in a folder of its own whose configuration names the recording engine,
// which journals its creation and every call with the key as received.
class tst_UrlAction : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resumeHandsTheListToTheEngine_data();
    void resumeHandsTheListToTheEngine();
    void noListMakesNoEngineCall_data();
    void noListMakesNoEngineCall();
    void unreachableListMakesNoEngineCall();
    void missingCredentialMakesNoControl_data();
    void missingCredentialMakesNoControl();
    void engineNotInstalled();
    void referenceEngineJournalsTheMaskedKey();
    void shippedEngineSpoolsTheJobWithoutAgent();
    void logLinesMaskTheCredential_data();
    void logLinesMaskTheCredential();
    void unsupportedActionDoesNothing();
    void refusedUrlsDoNothing_data();
    void refusedUrlsDoNothing();
    void longestUrlIsHandled();

private:
    HovlinkOutcome run(const QStringList &arguments, const QString &program);
    HovlinkOutcome run(const QString &url) { return run({ url }, m_program); }
    // The journal as "call [arguments]" lines.
    QStringList journal() const;
    QString journalPath() const { return m_home->filePath(QStringLiteral("journal.jsonl")); }

    SiteFixture *m_site = nullptr;
    QTemporaryDir *m_home = nullptr;
    QString m_program;
};

void tst_UrlAction::init()
{
    m_site = new SiteFixture(engineConf);
    QVERIFY(m_site->isReady());
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    m_program = copyOfHovlink(m_home->filePath(QStringLiteral("program")));
    QVERIFY(!m_program.isEmpty());
    m_site->server().answer(listPath, Answer::json(threeEntries));
}

void tst_UrlAction::cleanup()
{
    delete m_home;
    delete m_site;
}

HovlinkOutcome tst_UrlAction::run(const QStringList &arguments, const QString &program)
{
    QProcessEnvironment environment = homeEnvironment(m_home->path(), m_site->confPath());
    environment.insert(QStringLiteral("PAXENDO_ENGINE_JOURNAL"), journalPath());
    return runHovlink(arguments, environment, program);
}

QStringList tst_UrlAction::journal() const
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        calls.append(call.value(QLatin1String("call")).toString() + QLatin1Char(' ')
            + QString::fromUtf8(QJsonDocument(call.value(QLatin1String("args")).toArray())
                                    .toJson(QJsonDocument::Compact)));
    }
    return calls;
}

void tst_UrlAction::resumeHandsTheListToTheEngine_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("list"); // scripted answer; empty: the site's own
    QTest::addColumn<QString>("idx"); // as the site reads the form
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("entriesLine");

    QTest::newRow("three entries")
        << demoUrl() << threeEntries << QStringLiteral("7") << threeCalls << threeEntriesLine;
    QTest::newRow("action in capitals") << demoUrl(QStringLiteral("RESUME")) << threeEntries
                                        << QStringLiteral("7") << threeCalls << threeEntriesLine;
    const QString demoEntry = QStringLiteral("C:\\demo||1048576||C:\\demo\\sample.mp4||");
    QTest::newRow("the site's demo content")
        << QStringLiteral("paxendoupload://resume?user=demo&userpw=k3y&item=9001") << QByteArray()
        << QStringLiteral("9001")
        << QStringList { QStringLiteral("created []"), QStringLiteral("UpLoadInit() []"),
               QStringLiteral("UpLoadInfo(const QString&) [\"C:\\\\demo||1048576||"
                              "C:\\\\demo\\\\sample.mp4||\"]"),
               QStringLiteral("UpLoadEnd(const QString&, const QString&) [\"demo\",\"k3y\"]") }
        << QLatin1Char('(') + demoEntry + QLatin1Char(')');
    QTest::newRow("percent-encoded values arrive decoded")
        << QStringLiteral("paxendoupload://resume?user=a%2Bb&userpw=p%2Bq%25&item=x%2By%2541")
        << QByteArray(R"({"list":["e 1"]})") << QStringLiteral("x+y%41")
        << QStringList { QStringLiteral("created []"), QStringLiteral("UpLoadInit() []"),
               QStringLiteral("UpLoadInfo(const QString&) [\"e 1\"]"),
               QStringLiteral("UpLoadEnd(const QString&, const QString&) [\"a+b\",\"p+q%\"]") }
        << QStringLiteral("(e 1)");
    QTest::newRow("entries that are no text become empty")
        << demoUrl() << QByteArray(R"({"list":["한글",5,null],"more":1})") << QStringLiteral("7")
        << QStringList { QStringLiteral("created []"), QStringLiteral("UpLoadInit() []"),
               QStringLiteral("UpLoadInfo(const QString&) [\"한글\"]"),
               QStringLiteral("UpLoadInfo(const QString&) [\"\"]"),
               QStringLiteral("UpLoadInfo(const QString&) [\"\"]"),
               QStringLiteral("UpLoadEnd(const QString&, const QString&) [\"bob\",\"k3y\"]") }
        << QStringLiteral("(한글, , )");
}

void tst_UrlAction::resumeHandsTheListToTheEngine()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, list);
    QFETCH(QString, idx);
    QFETCH(QStringList, calls);
    QFETCH(QString, entriesLine);

    if (list.isEmpty())
        m_site->server().unscript(listPath);
    else
        m_site->server().answer(listPath, Answer::json(list));
    const HovlinkOutcome outcome = run(url);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(journal(), calls);
    QVERIFY2(outcome.output.contains(
                 QStringLiteral("[resume] 업로드 재개 대상 item 목록 : ") + entriesLine + '\n'),
        qPrintable(outcome.output));

    const QList<sitesim::Request> requests = m_site->server().requests(listPath);
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().tls);
    QCOMPARE(requests.first().method, QByteArray("POST"));
    const QList<QByteArray> fields = requests.first().body.split('&');
    QCOMPARE(fields.size(), 2);
    QVERIFY(fields.first().startsWith("idx="));
    QCOMPARE(sitesim::PhpForm(requests.first().body).value(QStringLiteral("idx")), idx);
    QCOMPARE(fields.last(), QByteArray("type=file_list"));
}

void tst_UrlAction::noListMakesNoEngineCall_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QVariant>("answer"); // invalid: the site's own

    const QString seven = QStringLiteral("7");
    QTest::newRow("empty list") << seven << QVariant::fromValue(Answer::json(R"({"list":[]})"));
    QTest::newRow("not JSON") << seven << QVariant::fromValue(Answer::text("<html>list</html>"));
    QTest::newRow("empty answer") << seven << QVariant::fromValue(Answer::text(QByteArray()));
    QTest::newRow("list not an array")
        << seven << QVariant::fromValue(Answer::json(R"({"list":"50001"})"));
    QTest::newRow("array, not an object")
        << seven << QVariant::fromValue(Answer::json(R"(["50001"])"));
    QTest::newRow("error page") << seven
                                << QVariant::fromValue(Answer::text("<html>500</html>", 500));
    QTest::newRow("demo content without entries") << QStringLiteral("9002") << QVariant();
    QTest::newRow("unknown content") << QStringLiteral("404") << QVariant();
}

void tst_UrlAction::noListMakesNoEngineCall()
{
    QFETCH(QString, item);
    QFETCH(QVariant, answer);

    if (answer.isValid())
        m_site->server().answer(listPath, answer.value<Answer>());
    else
        m_site->server().unscript(listPath);
    const HovlinkOutcome outcome
        = run(QStringLiteral("paxendoupload://resume?user=bob&userpw=k3y&item=") + item);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(listWarning + QLatin1Char(' ') + item + QLatin1Char('\n')),
        qPrintable(outcome.output));
    QCOMPARE(journal(), QStringList { QStringLiteral("created []") });
    QCOMPARE(m_site->server().requests(listPath).size(), 1);
}

// The resume host closes every connection without an answer.
void tst_UrlAction::unreachableListMakesNoEngineCall()
{
    QVERIFY(m_site->rewriteConf(engineConf + "[hosts]\nresume=http://127.0.0.1:"
        + QByteArray::number(m_site->server().closingPort()) + '\n'));
    const HovlinkOutcome outcome = run(demoUrl());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(
        outcome.output.contains(listWarning + QLatin1String(" 7\n")), qPrintable(outcome.output));
    QCOMPARE(journal(), QStringList { QStringLiteral("created []") });
}

void tst_UrlAction::missingCredentialMakesNoControl_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("no userpw") << QStringLiteral("paxendoupload://resume?user=bob&item=7");
    QTest::newRow("empty userpw") << QStringLiteral(
        "paxendoupload://resume?user=bob&userpw=&item=7");
    QTest::newRow("no user") << QStringLiteral("paxendoupload://resume?userpw=k3y&item=7");
    QTest::newRow("no query") << QStringLiteral("paxendoupload://resume");
}

void tst_UrlAction::missingCredentialMakesNoControl()
{
    QFETCH(QString, url);

    const HovlinkOutcome outcome = run(url);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("[resume] user/userpw 파라미터가 필요합니다.")),
        qPrintable(outcome.output));
    QVERIFY(!QFile::exists(journalPath()));
    QVERIFY(m_site->server().requests(listPath).isEmpty());
}

// The build's hovlink without its engines folder, and nothing configured.
void tst_UrlAction::engineNotInstalled()
{
    QVERIFY(m_site->rewriteConf(QByteArray()));
    const HovlinkOutcome outcome = run({ demoUrl() }, m_program);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(
                 QStringLiteral("[resume] 컨트롤 초기화 실패 (업로드 클라이언트 미설치?)")),
        qPrintable(outcome.output));
    QVERIFY(m_site->server().requests(listPath).isEmpty());
    QVERIFY(!QFile::exists(journalPath()));
}

// The reference engine named by the configuration journals the calls, the key masked.
void tst_UrlAction::referenceEngineJournalsTheMaskedKey()
{
    QVERIFY(m_site->rewriteConf("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n"));
    const HovlinkOutcome outcome = run({ demoUrl() }, m_program);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(journal(),
        QStringList({ QStringLiteral("UpLoadInit() []"),
            QStringLiteral("UpLoadInfo(const QString&) [\"50001\"]"),
            QStringLiteral("UpLoadInfo(const QString&) [\"50002\"]"),
            QStringLiteral("UpLoadInfo(const QString&) [\"50003\"]"),
            QStringLiteral("UpLoadEnd(const QString&, const QString&) [\"bob\",\"********\"]") }));
}

// The build's own hovlink loads the shipped engine from beside itself, which
// hands the job to the upload agent; with no agent program to start, the job
// is kept, owner-only, in the spool for the agent's next start, and the
// warning says why.
void tst_UrlAction::shippedEngineSpoolsTheJobWithoutAgent()
{
    QVERIFY(m_site->rewriteConf(QByteArray()));
    QProcessEnvironment environment = homeEnvironment(m_home->path(), m_site->confPath());
    environment.insert(
        QStringLiteral("PAXENDO_UPLOAD_AGENT"), m_home->filePath(QStringLiteral("none")));
    const HovlinkOutcome outcome = runHovlink({ demoUrl() }, environment, builtHovlink);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("업로드 에이전트 프로그램이 없습니다")),
        qPrintable(outcome.output));
    QVERIFY(!outcome.output.contains(QStringLiteral("k3y")));

    const QDir spool(m_home->filePath(QStringLiteral("data/Paxendo/zezar_ivoduv/upload-spool")));
    const QStringList jobs = spool.entryList({ QStringLiteral("*.job") }, QDir::Files);
    QCOMPARE(jobs.size(), 1);
    QFile job(spool.filePath(jobs.first()));
    QCOMPARE(job.permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    QVERIFY(job.open(QIODevice::ReadOnly));
    const QJsonObject spooled = QJsonDocument::fromJson(job.readAll()).object();
    QCOMPARE(spooled.value(QLatin1String("user")).toString(), QStringLiteral("bob"));
    QCOMPARE(spooled.value(QLatin1String("key")).toString(), QStringLiteral("k3y"));
    QCOMPARE(spooled.value(QLatin1String("items")).toArray(),
        QJsonArray({ QStringLiteral("50001"), QStringLiteral("50002"), QStringLiteral("50003") }));
}

void tst_UrlAction::logLinesMaskTheCredential_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("loggedUrl");
    QTest::addColumn<QString>("loggedQuery");
    QTest::addColumn<QString>("key"); // as the engine gets it

    QTest::newRow("plain") << demoUrl()
                           << QStringLiteral(
                                  "paxendoupload://resume?user=bob&userpw=********&item=7")
                           << QStringLiteral("user=bob&userpw=********&item=7")
                           << QStringLiteral("k3y");
    QTest::newRow("encoded key, and a second one")
        << QStringLiteral("paxendoupload://resume?userpw=S3cr%26t%20k3y&user=bob&item=7&userpw=k3y")
        << QStringLiteral("paxendoupload://resume?userpw=********&user=bob&item=7&userpw=********")
        << QStringLiteral("userpw=********&user=bob&item=7&userpw=********")
        << QStringLiteral("S3cr&t k3y");
    QTest::newRow("key name percent-encoded")
        << QStringLiteral("paxendoupload://resume?user=bob&user%70w=k3y&item=7")
        << QStringLiteral("paxendoupload://resume?user=bob&userpw=********&item=7")
        << QStringLiteral("user=bob&userpw=********&item=7") << QStringLiteral("k3y");
    QTest::newRow("password in the authority")
        << QStringLiteral("paxendoupload://bob:k3y@resume?user=bob&userpw=k3y&item=7")
        << QStringLiteral("paxendoupload://bob:********@resume?user=bob&userpw=********&item=7")
        << QStringLiteral("user=bob&userpw=********&item=7") << QStringLiteral("k3y");
}

// The whole output is compared, so no line can show the key.
void tst_UrlAction::logLinesMaskTheCredential()
{
    QFETCH(QString, url);
    QFETCH(QString, loggedUrl);
    QFETCH(QString, loggedQuery);
    QFETCH(QString, key);

    const HovlinkOutcome outcome = run(url);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({ QStringLiteral("[hovlink] URL 수신 : ") + loggedUrl,
            QStringLiteral("  action : resume"), QStringLiteral("  query  : ") + loggedQuery,
            QStringLiteral("[resume] user : bob , item : 7"),
            QStringLiteral("[resume] 업로드 재개 대상 item 목록 : ") + threeEntriesLine }));
    QCOMPARE(journal().constLast(),
        QStringLiteral("UpLoadEnd(const QString&, const QString&) [\"bob\",\"%1\"]").arg(key));
}

void tst_UrlAction::unsupportedActionDoesNothing()
{
    const HovlinkOutcome outcome = run(demoUrl(QStringLiteral("upload")));
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(QStringLiteral("지원하지 않는 action : upload\n")),
        qPrintable(outcome.output));
    QVERIFY(!outcome.output.contains(QStringLiteral("[resume]")));
    QVERIFY(m_site->server().requests(listPath).isEmpty());
    QVERIFY(!QFile::exists(journalPath()));
}

// The refusals themselves are tst_urlcheck's; here the program shows that a
// refused argument, the URL or one after it, stops everything.
void tst_UrlAction::refusedUrlsDoNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    const QString controlCharacter = QStringLiteral("URL에 제어 문자가 있습니다");
    QTest::newRow("line feed in the URL") << QStringList {
        QStringLiteral("paxendoupload://resume?user=bob&userpw=k3y&item=7\n[resume] forged")
    } << controlCharacter;
    QTest::newRow("second argument refused")
        << QStringList { demoUrl(), QStringLiteral("second\nline") } << controlCharacter;
}

// Refused before the version check: no request reaches the site at all, and
// the refusal line repeats nothing of the argument.
void tst_UrlAction::refusedUrlsDoNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    const HovlinkOutcome outcome = run(arguments, m_program);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.output.contains(refusal + QLatin1Char(' ') + reason + QLatin1Char('\n')),
        qPrintable(outcome.output));
    QVERIFY2(!outcome.output.contains(QStringLiteral("k3y")), qPrintable(outcome.output));
    QVERIFY(!outcome.output.contains(QStringLiteral("URL 수신")));
    QVERIFY(m_site->server().requests().isEmpty());
    QVERIFY(!QFile::exists(journalPath()));
}

void tst_UrlAction::longestUrlIsHandled()
{
    const HovlinkOutcome outcome = run(urlOfLength(4096));
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(!outcome.output.contains(refusal), qPrintable(outcome.output));
    QCOMPARE(journal(), threeCalls);
}

QTEST_GUILESS_MAIN(tst_UrlAction)
#include "tst_urlaction.moc"
