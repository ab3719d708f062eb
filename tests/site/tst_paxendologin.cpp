/*
 * Runs wwPaxendoControl against a simulated site and checks both directions of a login: the exact
 * bytes posted to /module/member.php, and what the answer does to the return value, the nickname
 * and the message. The site is started once and reset before each function and row, while the
 * control is created anew each time, so no cookie passes from one to the next. The last function
 * logs in and then follows the session cookie through later requests until the jar is cleared.
 */
#include "data/contentdata.h"
#include "data/siteconfig.h"
#include "frame/entryrow.h"
#include "site/wwpaxendocontrol.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QImage>
#include <QNetworkCookie>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using sitesim::Answer;

namespace {
// A namespace-scope object, so it is constructed before main() and therefore before the
// application object.
IsolatedHome home;
// The body is compared as one string, so the order of these fields matters as much as their
// values. The closing & joins them to each row's tail.
const QByteArray fixedFields
    = "os_name=Windows&os_ver=10&bw_name=IE&bw_ver=11.0&device_model=&device_vendor="
      "&type=login&userid_save=1&ctype=su&";
} // namespace

class tst_PaxendoLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sendsTheFieldsInOrder_data();
    void sendsTheFieldsInOrder();
    void unknownSiteCodeSendsNothing_data();
    void unknownSiteCodeSendsNothing();
    void readsTheAnswer_data();
    void readsTheAnswer();
    void silentSiteFails();
    void demoAccounts_data();
    void demoAccounts();
    void sessionCookieGoesWithEveryLaterRequest();

private:
    // Shared by all functions; deleted once, in cleanupTestCase().
    SiteFixture *m_site = nullptr;
    wwPaxendoControl *m_control = nullptr;
};

// One server for the whole case, reset between functions.
void tst_PaxendoLogin::initTestCase()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
}

void tst_PaxendoLogin::cleanupTestCase()
{
    delete m_site;
}

// QTest calls this before every data row too, not just once for each function.
void tst_PaxendoLogin::init()
{
    QVERIFY(m_site->reset());
    m_control = new wwPaxendoControl;
}

void tst_PaxendoLogin::cleanup()
{
    delete m_control;
}

void tst_PaxendoLogin::sendsTheFieldsInOrder_data()
{
    // Without an @ the empty unity field comes before userid. With one, userid comes first and
    // unity carries the site letter as a capital: "kim@j" gives userid=kim&unity=@J.
    QTest::addColumn<QString>("userid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("tail");

    QTest::newRow("Paxendo id: unity first")
        << "kim"
        << "secret" << QByteArray("unity=&userid=kim&userpw=secret");
    QTest::newRow("partner id: userid first")
        << "kim@j"
        << "secret" << QByteArray("userid=kim&unity=@J&userpw=secret");
    QTest::newRow("capital site letter") << "kim@J"
                                         << "pw" << QByteArray("userid=kim&unity=@J&userpw=pw");
    QTest::newRow("last site letter") << "lee@c"
                                      << "pw" << QByteArray("userid=lee&unity=@C&userpw=pw");
    QTest::newRow("empty id before the code") << "@w"
                                              << "pw" << QByteArray("userid=&unity=@W&userpw=pw");
    // The id is split at every @ and only the first two parts count.
    QTest::newRow("third part ignored") << "kim@b@q"
                                        << "pw" << QByteArray("userid=kim&unity=@B&userpw=pw");
    // Every reserved character is escaped, the percent sign too: "%41" is sent as "%2541", so the
    // site reads back the typed text and not "A".
    QTest::newRow("password kept exactly")
        << "kim"
        << "a+b %41&c=d#" << QByteArray("unity=&userid=kim&userpw=a%2Bb%20%2541%26c%3Dd%23");
    // The login is percent-encoded as UTF-8, three bytes for each syllable.
    QTest::newRow("Korean id and password")
        << "김"
        << "비번" << QByteArray("unity=&userid=%EA%B9%80&userpw=%EB%B9%84%EB%B2%88");
    QTest::newRow("empty password") << "kim"
                                    << "" << QByteArray("unity=&userid=kim&userpw=");
}

void tst_PaxendoLogin::sendsTheFieldsInOrder()
{
    QFETCH(QString, userid);
    QFETCH(QString, password);
    QFETCH(QByteArray, tail);
    QString nickname;
    QString message;
    // The result is not checked here; this test looks only at what was sent.
    m_control->login(userid, password, nickname, message);

    const QList<sitesim::Request> sent = m_site->server().requests("/module/member.php");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QVERIFY(sent.first().tls);
    QCOMPARE(sent.first().body, fixedFields + tail);
}

// The part after @ must be one known letter. An @ with nothing behind it is refused too, whereas
// an id without any @ is a valid login.
void tst_PaxendoLogin::unknownSiteCodeSendsNothing_data()
{
    QTest::addColumn<QString>("userid");
    QTest::newRow("unknown letter") << "kim@x";
    QTest::newRow("nothing after @") << "kim@";
    QTest::newRow("two letters") << "kim@jj";
    QTest::newRow("mail address") << "kim@naver.com";
    QTest::newRow("only @") << "@";
}

void tst_PaxendoLogin::unknownSiteCodeSendsNothing()
{
    QFETCH(QString, userid);
    // The marker text shows that a refused site code leaves both output strings alone.
    QString nickname = QStringLiteral("before");
    QString message = QStringLiteral("before");
    QVERIFY(!m_control->login(userid, QStringLiteral("pw"), nickname, message));
    QCOMPARE(nickname, QStringLiteral("before"));
    QCOMPARE(message, QStringLiteral("before"));
    QVERIFY(m_site->server().requests().isEmpty());
}

// An accepted login writes only the nickname and a refused one only the message; the other string
// keeps its marker "before".
void tst_PaxendoLogin::readsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("message");

    const QString untouched = QStringLiteral("before");
    QTest::newRow("accepted, nickname simplified")
        << QByteArray(R"({"code":"1","nickname":"  홍  길동 ","msg":"x"})") << true << "홍 길동"
        << untouched;
    // It is enough that the code contains a 1, so "10" is accepted as well.
    QTest::newRow("code containing 1") << QByteArray(R"({"code":"10"})") << true << "" << untouched;
    QTest::newRow("refused with message")
        << QByteArray(R"({"code":"0","msg":"비밀번호가 틀립니다."})") << false << untouched
        << "비밀번호가 틀립니다.";
    QTest::newRow("refused without message")
        << QByteArray(R"({"code":"2"})") << false << untouched << "";
    // Only a string counts as a code, so the number 1 is a refusal; the message is still read.
    QTest::newRow("code as a number")
        << QByteArray(R"({"code":1,"nickname":"n","msg":"m"})") << false << untouched << "m";
    QTest::newRow("message as a number")
        << QByteArray(R"({"code":"0","msg":7})") << false << untouched << "";
    // A nickname of the wrong type does not undo the login; it becomes empty.
    QTest::newRow("nickname as an array")
        << QByteArray(R"({"code":"1","nickname":["n"]})") << true << "" << untouched;
    // An answer that is no JSON object is a refusal and empties the message, as the next rows show
    // too.
    QTest::newRow("not JSON") << QByteArray("<html>error</html>") << false << untouched << "";
    QTest::newRow("empty answer") << QByteArray() << false << untouched << "";
    QTest::newRow("JSON array") << QByteArray(R"([{"code":"1"}])") << false << untouched << "";
    // 52428800 times the character 1: a 1 outside a code field must not pass for acceptance,
    // however long the answer.
    QTest::newRow("50 MB answer") << QByteArray(50 * 1024 * 1024, '1') << false << untouched << "";
}

void tst_PaxendoLogin::readsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, nickname);
    QFETCH(QString, message);
    m_site->server().answer("/module/member.php", Answer::json(answer));

    QString gotNickname = QStringLiteral("before");
    QString gotMessage = QStringLiteral("before");
    QCOMPARE(m_control->login(QStringLiteral("kim"), QStringLiteral("pw"), gotNickname, gotMessage),
        accepted);
    QCOMPARE(gotNickname, nickname);
    QCOMPARE(gotMessage, message);
}

void tst_PaxendoLogin::silentSiteFails()
{
    // The short timeout lets the login give up after about 300 ms, so the test does not wait for
    // the normal limit.
    QVERIFY(m_site->rewriteConf("[network]\ntimeout_ms=300\n"));
    Answer never;
    never.never = true;
    m_site->server().answer("/module/member.php", never);
    QString nickname;
    QString message = QStringLiteral("before");
    QVERIFY(!m_control->login(QStringLiteral("kim"), QStringLiteral("pw"), nickname, message));
    // The message is emptied, not left as it was, when no answer comes.
    QCOMPARE(message, QString());
}

void tst_PaxendoLogin::demoAccounts_data()
{
    QTest::addColumn<QString>("userid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    QTest::newRow("demo seller") << "demo"
                                 << "demo1234" << true << "데모 판매자";
    QTest::newRow("partner site demo") << "demo@j"
                                       << "demo1234" << true << "제휴 데모";
    QTest::newRow("wrong password") << "demo"
                                    << "demo" << false << "아이디 또는 비밀번호를 확인해 주세요.";
    // "demo" is known at partner site J, but the same name and password are refused at W.
    QTest::newRow("other partner site")
        << "demo@w"
        << "demo1234" << false << "아이디 또는 비밀번호를 확인해 주세요.";
}

void tst_PaxendoLogin::demoAccounts()
{
    QFETCH(QString, userid);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QString nickname;
    QString message;
    QCOMPARE(m_control->login(userid, password, nickname, message), accepted);
    // One column serves both outcomes: the nickname of an accepted login or the message of a
    // refused one.
    QCOMPARE(accepted ? nickname : message, text);
    // The jar started empty, so the single cookie comes from this login, and a refused login sets
    // none.
    QCOMPARE(m_control->cookieJar()->allCookies().size(), accepted ? 1 : 0);
}

// The session lives in the control's jar: every request after the login
// carries it, whichever host it goes to.
void tst_PaxendoLogin::sessionCookieGoesWithEveryLaterRequest()
{
    QString nickname;
    QString message;
    QVERIFY(
        m_control->login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    const QList<QNetworkCookie> cookies = m_control->cookieJar()->allCookies();
    QCOMPARE(cookies.size(), 1);
    // Name and value without attributes, the form in which a Cookie header carries it.
    const QByteArray session = cookies.first().toRawForm(QNetworkCookie::NameAndValueOnly);
    QVERIFY(session.startsWith("PAXSESS="));

    // Drops the login request, which was sent before the session existed, so that every request
    // counted below must carry the cookie.
    m_site->server().clearRequests();
    QVERIFY(m_control->checkItemBold());
    QVERIFY(m_control->checkItemColor());
    int listed = 0;
    // The callback takes any arguments and only counts the entries.
    QVERIFY(
        m_control->queryContentList(QString(), QString(), 10, [&listed](auto &&...) { ++listed; }));
    QCOMPARE(listed, 2);
    QString done;
    QVERIFY(m_control->bumpUpContent(QStringLiteral("9002"), done));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    QImage(30, 20, QImage::Format_RGB32).save(picture);
    QVERIFY(m_control->uploadImage(picture).startsWith(QLatin1String("<img ")));
    // The folder macro must be a string literal, as it is joined to its neighbours at compile
    // time. The configuration has to be in place before initUploadEngine().
    QVERIFY(m_site->rewriteConf("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n"));
    QVERIFY(m_control->initUploadEngine());
    auto content = newContentRecord();
    // Takes ownership of the record's item, which is deleted at the end of this function.
    const std::unique_ptr<QStandardItem> row(content->item);
    content->path = picture;
    content->title = QStringLiteral("T");
    content->mainCateCode = QStringLiteral("20");
    content->subCateCode = QStringLiteral("2010");
    content->titleBold = true;
    content->scanContentFiles();
    QVERIFY(m_control->registerContent(content));

    const QList<sitesim::Request> sent = m_site->server().requests();
    // The total for the seven calls above; a change in how many requests one of them makes shows
    // here.
    QCOMPARE(sent.size(), 7);
    for (const sitesim::Request &request : sent)
        QVERIFY2(request.header("Cookie").contains(session), request.path.constData());

    m_control->clearCookies();
    QVERIFY(m_control->cookieJar()->allCookies().isEmpty());
    // The request still goes out, but without a cookie, and the call fails. So the successes above
    // did depend on the session.
    QVERIFY(!m_control->checkItemBold());
    QVERIFY(!m_site->server().requests().last().hasHeader("Cookie"));
}

QTEST_MAIN(tst_PaxendoLogin)
#include "tst_paxendologin.moc"
