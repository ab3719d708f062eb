/*
 * Runs the synchronous request functions against a scripted local server and checks what reached
 * the server and what came back. A case usually scripts an answer for a path, makes the call and
 * takes the recorded request from onlyRequest(). Failures show up as empty text or an empty JSON
 * object, not as an error value. Limits on time and size come from SiteConfig, so a case that
 * needs others calls rewriteConf() before its exchange.
 */
#include "data/siteconfig.h"
#include "net/httpform.h"
#include "site/syncrequest.h"
#include "tests/common/sitefixture.h"

#include <QDir>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTextCodec>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using sitesim::Answer;

class tst_SyncRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getSendsHeadersAndReadsUtf8();
    void postFormKeepsOrderAndEmptyValues();
    void postFormEucKrDecodesWhateverIsDeclared();
    void postTextSendsBodyUnchanged();
    void multipartSendsItsHeadersAndParts_data();
    void multipartSendsItsHeadersAndParts();
    void failedExchangeGivesEmptyText_data();
    void failedExchangeGivesEmptyText();
    void silentServerTimesOut();
    void largeAnswerWithinTheBoundArrivesWhole();
    void answerPastTheBoundIsRefused_data();
    void answerPastTheBoundIsRefused();
    void tricklingAnswerEndsAtTheDeadline();
    void jsonAnswersAreParsedFromTheBytes();
    void reusedConnectionSendsWithoutDelay();
    void undecodableBodyDoesNotCrash();

private:
    // Gives an https address, so the cases that use it also go through TLS. The path must begin
    // with a slash, as it is simply appended to the base.
    QUrl url(const char *path) const
    {
        return QUrl(m_site->server().httpsBase() + QLatin1String(path));
    }
    sitesim::Request onlyRequest(const QByteArray &path);

    std::unique_ptr<SiteFixture> m_site;
    QNetworkAccessManager *m_manager = nullptr;
};

void tst_SyncRequest::initTestCase()
{
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
}

// A fresh manager each time: no cookie of the case before.
void tst_SyncRequest::init()
{
    QVERIFY(m_site->reset());
    m_manager = new QNetworkAccessManager;
}

void tst_SyncRequest::cleanup()
{
    // The manager owns its connection cache, so no kept connection passes into the next case
    // either.
    delete m_manager;
}

sitesim::Request tst_SyncRequest::onlyRequest(const QByteArray &path)
{
    const QList<sitesim::Request> seen = m_site->server().requests(path);
    // Anything but one request gives a default Request and a warning, and the caller's comparisons
    // then fail. QVERIFY cannot be used here, because it leaves with a plain return and this
    // function has to return a value.
    if (seen.size() != 1) {
        qWarning() << "expected one request for" << path << "got" << seen.size();
        return sitesim::Request();
    }
    return seen.first();
}

void tst_SyncRequest::getSendsHeadersAndReadsUtf8()
{
    m_site->server().answer("/v.json", Answer::text(QStringLiteral("버전 1").toUtf8()));
    QCOMPARE(syncGet(m_manager, url("/v.json")), QStringLiteral("버전 1"));

    const sitesim::Request r = onlyRequest("/v.json");
    QCOMPARE(r.method, QByteArray("GET"));
    QVERIFY(r.tls);
    QCOMPARE(
        r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    // The same text is expected from syncPostText(), while syncPostForm() sends another one.
    QCOMPARE(r.header("User-Agent"),
        QByteArray(
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; WOW64; Trident/4.0; SLCC1)"));
    // Never answered from a cache.
    QCOMPARE(r.header("Cache-Control"), QByteArray("no-cache"));
    QVERIFY(r.body.isEmpty());
}

void tst_SyncRequest::postFormKeepsOrderAndEmptyValues()
{
    m_site->server().answer("/form", Answer::text("ok"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("login"));
    query.addQueryItem(QStringLiteral("reqbbs"), QString());
    query.addQueryItem(QStringLiteral("file"), QStringLiteral("a b+c"));
    // A second item with the same name must be kept, in its place, and not replace the first.
    query.addQueryItem(QStringLiteral("file"), QStringLiteral("한"));
    QCOMPARE(syncPostForm(m_manager, url("/form"), query), QStringLiteral("ok"));

    const sitesim::Request r = onlyRequest("/form");
    QCOMPARE(r.method, QByteArray("POST"));
    // The empty value keeps its equals sign, the space becomes %20 and the plus sign stays as it
    // is. The Korean syllable goes out as its three UTF-8 bytes, ED 95 9C.
    QCOMPARE(r.body, QByteArray("mode=login&reqbbs=&file=a%20b+c&file=%ED%95%9C"));
    QCOMPARE(
        r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    QCOMPARE(r.header("User-Agent"),
        QByteArray("Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko"));
    QCOMPARE(r.header("Content-Length"), QByteArray::number(r.body.size()));
}

void tst_SyncRequest::postFormEucKrDecodesWhateverIsDeclared()
{
    const QByteArray eucKr
        = QTextCodec::codecForName("EUC-KR")->fromUnicode(QStringLiteral("끌어 올리기 완료"));
    // The body is EUC-KR while the header declares UTF-8. A decoder that followed the header would
    // garble the Korean text, so the comparison passes only if the declared charset is ignored.
    Answer answer = Answer::text(eucKr);
    answer.contentType = "text/html; charset=UTF-8";
    m_site->server().answer("/bump", answer);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("idx"), QStringLiteral("7"));
    QCOMPARE(syncPostFormEucKr(m_manager, url("/bump"), query), QStringLiteral("끌어 올리기 완료"));
    QCOMPARE(onlyRequest("/bump").body, QByteArray("idx=7"));
}

void tst_SyncRequest::postTextSendsBodyUnchanged()
{
    m_site->server().answer("/item", Answer::text("true"));
    // The text goes out as the body just as it is given, with no form encoding; the equals sign is
    // part of the caller's string.
    QCOMPARE(
        syncPostText(m_manager, url("/item"), QStringLiteral("item=bold")), QStringLiteral("true"));
    const sitesim::Request r = onlyRequest("/item");
    QCOMPARE(r.body, QByteArray("item=bold"));
    QCOMPARE(
        r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=EUC-KR"));
    QCOMPARE(r.header("User-Agent"),
        QByteArray(
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; WOW64; Trident/4.0; SLCC1)"));
}

void tst_SyncRequest::multipartSendsItsHeadersAndParts_data()
{
    QTest::addColumn<QString>("referer");
    QTest::addColumn<bool>("eucKr");
    // The two rows change the referer and the answer's encoding together. An empty referer must
    // leave the header out altogether, not send it empty.
    QTest::newRow("no referer, UTF-8 answer") << QString() << false;
    QTest::newRow("referer, EUC-KR answer")
        << QStringLiteral("http://www.paxendo.com/editor") << true;
}

void tst_SyncRequest::multipartSendsItsHeadersAndParts()
{
    QFETCH(QString, referer);
    QFETCH(bool, eucKr);
    const QString text = QStringLiteral("올림^100x50");
    // The answer is encoded to match the flag passed to syncPostMultipart(), so both rows must
    // give back the same text.
    m_site->server().answer("/upload",
        Answer::text(
            eucKr ? QTextCodec::codecForName("EUC-KR")->fromUnicode(text) : text.toUtf8()));

    HttpForm form;
    form.addField("mode", "image");
    // The length is given because the ninth byte is zero: without it the array would end after
    // eight bytes, and the test would not show that binary content survives.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    form.addFile("upfile", QStringLiteral("a.png"), picture, "image/png");

    QCOMPARE(syncPostMultipart(m_manager, url("/upload"), form, referer, eucKr), text);

    const sitesim::Request r = onlyRequest("/upload");
    // Only the beginning is compared, as the boundary is not known here. That it fits the body
    // shows in the parts the server separated with it.
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(r.header("Accept"),
        QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                   "application/x-shockwave-flash, */*"));
    QCOMPARE(r.header("Accept-Language"), QByteArray("ko"));
    QCOMPARE(r.hasHeader("Referer"), !referer.isEmpty());
    if (!referer.isEmpty())
        QCOMPARE(r.header("Referer"), referer.toLatin1());
    // Parts arrive in the order they were added, the field first and then the file.
    QCOMPARE(r.parts.size(), 2);
    QCOMPARE(r.parts.at(0).name, QByteArray("mode"));
    QCOMPARE(r.parts.at(0).content, QByteArray("image"));
    QCOMPARE(r.parts.at(1).name, QByteArray("upfile"));
    QCOMPARE(r.parts.at(1).fileName, QByteArray("a.png"));
    QCOMPARE(r.parts.at(1).contentType, QByteArray("image/png"));
    QCOMPARE(r.parts.at(1).content, picture);
}

void tst_SyncRequest::failedExchangeGivesEmptyText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usesServer");
    // Filled in the test from the running server; the rows name the case.
    QTest::newRow("server hangs up") << QStringLiteral("closing") << true;
    QTest::newRow("nobody listens") << QStringLiteral("http://127.0.0.1:1/x") << false;
    // Names under .invalid are reserved and do not resolve, so this exchange already ends at the
    // name lookup.
    QTest::newRow("untrusted name") << QStringLiteral("https://localhost.invalid/x") << false;
    QTest::newRow("error status") << QStringLiteral("missing") << true;
}

void tst_SyncRequest::failedExchangeGivesEmptyText()
{
    QFETCH(QString, address);
    QUrl target(address);
    // "closing" and "missing" are only keys for addresses that depend on the server's ports; the
    // other rows hold complete addresses and are used as they are.
    if (address == QLatin1String("closing"))
        target = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_site->server().closingPort()));
    else if (address == QLatin1String("missing"))
        target = url("/missing");
    // Scripted before the first request, the 500 answer serves both the GET and the POST below.
    if (address == QLatin1String("missing"))
        m_site->server().answer("/missing", Answer::text(QByteArray(), 500));
    // A null and an empty QString compare equal, so this checks for no text and does not tell the
    // two apart.
    QCOMPARE(syncGet(m_manager, target), QString());
    QCOMPARE(syncPostForm(m_manager, target, QUrlQuery(QStringLiteral("a=1"))), QString());
}

void tst_SyncRequest::silentServerTimesOut()
{
    QVERIFY(m_site->rewriteConf("[network]\ntimeout_ms=300\n"));
    // Shows that the new value is in force before the exchange; otherwise the case could pass
    // after some other, longer wait.
    QCOMPARE(SiteConfig::current().transferTimeoutMs(), 300);
    Answer never;
    never.never = true;
    m_site->server().answer("/silent", never);
    QCOMPARE(syncPostForm(m_manager, url("/silent"), QUrlQuery(QStringLiteral("a=1"))), QString());
    // The request did reach the server, so the empty text comes from the missing answer and not
    // from a failed connection. One request also means that the time-out does not lead to a second
    // attempt.
    QCOMPARE(m_site->server().requests("/silent").size(), 1);
}

void tst_SyncRequest::largeAnswerWithinTheBoundArrivesWhole()
{
    // The bound is 33554432 bytes and the body below is exactly that long, so an answer that just
    // reaches the bound must still be accepted. One more byte would belong to
    // answerPastTheBoundIsRefused().
    QCOMPARE(SiteConfig::current().maxAnswerBytes(), qint64(32 * 1024 * 1024));
    const QByteArray body(32 * 1024 * 1024, 'x');
    m_site->server().answer("/large", Answer::text(body));
    const QString text = syncGet(m_manager, url("/large"));
    // Every byte is ASCII, so the number of characters equals the number of bytes.
    QCOMPARE(text.size(), body.size());
    QVERIFY(text.endsWith(QLatin1String("xxxx")));
}

void tst_SyncRequest::answerPastTheBoundIsRefused_data()
{
    QTest::addColumn<bool>("withoutLength");
    QTest::newRow("length announced") << false;
    QTest::newRow("chunked, no length") << true;
}

// The bound is counted as the answer arrives, so one without a length is cut
// off too instead of being buffered whole.
void tst_SyncRequest::answerPastTheBoundIsRefused()
{
    QFETCH(bool, withoutLength);
    QVERIFY(m_site->rewriteConf("[network]\nmax_answer_bytes=1000000\n"));
    Answer big = Answer::text(QByteArray(3000000, 'y'));
    // In pieces of 65536 bytes, 15 pieces make 983040 and the 16th brings the count to 1048576,
    // past the bound of 1000000. Without a length the excess can be noticed only there, well
    // before all 3000000 bytes have come.
    big.pieceSize = 64 * 1024;
    big.withoutLength = withoutLength;
    m_site->server().answer("/big", big);

    // A plain string has to match the whole warning, so the bound and the address in it are
    // checked too. It is registered before the call, and the test fails if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("사이트 응답이 1000000바이트를 넘어 받지 않았습니다: ")
            + url("/big").toString()));
    // Nothing of the part already received is handed back; a refused answer looks like a failed
    // exchange.
    QCOMPARE(syncPostForm(m_manager, url("/big"), QUrlQuery(QStringLiteral("a=1"))), QString());
}

// Each byte restarts the inactivity time-out; the deadline ends the exchange.
void tst_SyncRequest::tricklingAnswerEndsAtTheDeadline()
{
    // With a byte every 200 ms the 2000 ms inactivity time-out cannot run out, which leaves the
    // 400 ms deadline to end the exchange after the first few bytes. The JSON alone is 14 bytes
    // and would take about 2.6 seconds.
    QVERIFY(m_site->rewriteConf("[network]\ntimeout_ms=2000\ndeadline_ms=400\n"));
    QCOMPARE(SiteConfig::current().exchangeDeadlineMs(), 400);
    Answer trickle = Answer::text("{\"list\":[\"a\"]}                                   ");
    trickle.pieceSize = 1;
    trickle.pieceDelayMs = 200;
    m_site->server().answer("/trickle", trickle);

    // The deadline of 400 ms appears in the warning as 0.4 seconds.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("사이트 응답이 0.4초 안에 끝나지 않아 중단했습니다: ")
            + url("/trickle").toString()));
    QCOMPARE(syncGetJson(m_manager, url("/trickle")), QJsonObject());
}

void tst_SyncRequest::jsonAnswersAreParsedFromTheBytes()
{
    m_site->server().answer("/j", Answer::json(QStringLiteral("{\"msg\":\"완료\"}").toUtf8()));
    m_site->server().answer("/not-json", Answer::text("<html>"));

    QCOMPARE(syncGetJson(m_manager, url("/j")).value(QLatin1String("msg")).toString(),
        QStringLiteral("완료"));
    QCOMPARE(syncPostFormJson(m_manager, url("/j"), QUrlQuery(QStringLiteral("a=1")))
                 .value(QLatin1String("msg"))
                 .toString(),
        QStringLiteral("완료"));
    // Text that is not JSON gives the same empty object as a failed exchange, so a caller cannot
    // tell the two apart from the result.
    QCOMPARE(syncGetJson(m_manager, url("/not-json")), QJsonObject());
}

void tst_SyncRequest::undecodableBodyDoesNotCrash()
{
    // The fifth byte is zero, so the length has to be given for the last two to be sent.
    const QByteArray junk("\xff\xfe\x80\xc7\x00\xd1\xa1", 7);
    m_site->server().answer("/junk", Answer::text(junk));
    // Only some text is asked for, not a certain one: what stands in for undecodable bytes is up
    // to the decoder.
    QVERIFY(!syncGet(m_manager, url("/junk")).isEmpty());
    QVERIFY(!syncPostFormEucKr(m_manager, url("/junk"), QUrlQuery()).isEmpty());
}

namespace {

// TCP_NODELAY of every connection of this process to the port, by descriptor.
QList<int> noDelayOfConnectionsTo(quint16 port)
{
    QList<int> flags;
    // Each open descriptor is a link in this folder, named by its number. The link of a socket
    // points to no existing file, and QDir lists such links under System.
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        const int descriptor = name.toInt();
        sockaddr_in peer {};
        // getpeername() overwrites the length, so it is set anew for each descriptor.
        socklen_t length = sizeof(peer);
        // Descriptors that are not connected sockets fail the call and are passed over. The family
        // is checked before the port is read, and the port is in network byte order. An accepted
        // socket has the client's port as its peer, so the server's ends do not match.
        if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &length) != 0
            || peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        int on = 0;
        socklen_t size = sizeof(on);
        // Reduced to 0 or 1, because a set option may be reported as any value but zero and the
        // caller counts the ones.
        if (::getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, &size) == 0)
            flags.append(on != 0);
    }
    return flags;
}

} // namespace

// Headers and body of a request are written separately; without TCP_NODELAY
// the body of every exchange on a kept connection waits for a delayed ACK.
void tst_SyncRequest::reusedConnectionSendsWithoutDelay()
{
    m_site->server().answer("/form", Answer::text("ok"));
    // Plain http, because the connections are looked up by httpPort() afterwards.
    const QUrl plain(m_site->server().httpBase() + QLatin1String("/form"));
    QCOMPARE(
        syncPostForm(m_manager, plain, QUrlQuery(QStringLiteral("a=1"))), QStringLiteral("ok"));
    QCOMPARE(
        syncPostForm(m_manager, plain, QUrlQuery(QStringLiteral("a=2"))), QStringLiteral("ok"));

    // Read while m_manager is alive, as it keeps the connection open after the second answer.
    const QList<int> flags = noDelayOfConnectionsTo(m_site->server().httpPort());
    // Without this check an empty list would pass the next line, with 0 equal to 0.
    QVERIFY(!flags.isEmpty());
    QCOMPARE(flags.count(1), flags.size());
}

// The core application supplies the event handling that the network classes need, without a
// display.
QTEST_GUILESS_MAIN(tst_SyncRequest)
#include "tst_syncrequest.moc"
