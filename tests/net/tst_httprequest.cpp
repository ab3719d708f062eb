#include "net/cabundle.h"
#include "net/httpform.h"
#include "net/httprequest.h"
#include "tests/common/proxyenvironment.h"
#include "tests/common/sitefixture.h"
#include "tests/common/squidfixture.h"
#include "tools/sitesim/testca.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <functional>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

using sitesim::Answer;

Q_DECLARE_METATYPE(HttpRequest::Error)

namespace {

// A server of the test's own for what sitesim will not do: answer early,
// drop a kept connection, trickle, send garbage. It records every byte each
// connection brought and hands each request head to the case's script.
class ScriptedServer : public QTcpServer {
public:
    using Script = std::function<void(QTcpSocket *socket, int connection, int request)>;

    explicit ScriptedServer(Script script)
        : m_script(std::move(script))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, &ScriptedServer::accept);
    }

    QUrl url(const QString &path = QStringLiteral("/x")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    // Bytes received, by connection in the order they came.
    QList<QByteArray> received;
    // Called after each read, with the connection's index.
    std::function<void(QTcpSocket *socket, int connection)> onBytes;

private:
    struct Peer {
        QByteArray pending;
        qint64 bodyLeft = 0;
        int requests = 0;
    };

    void accept()
    {
        while (QTcpSocket *socket = nextPendingConnection()) {
            const int connection = received.size();
            received.append(QByteArray());
            auto peer = std::make_shared<Peer>();
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QIODevice::readyRead, this, [this, socket, connection, peer] {
                const QByteArray data = socket->readAll();
                received[connection] += data;
                peer->pending += data;
                readRequests(socket, connection, *peer);
                if (onBytes && socket->state() == QAbstractSocket::ConnectedState)
                    onBytes(socket, connection);
            });
        }
    }

    void readRequests(QTcpSocket *socket, int connection, Peer &peer)
    {
        for (;;) {
            const qint64 skipped = qMin<qint64>(peer.bodyLeft, peer.pending.size());
            peer.pending.remove(0, int(skipped));
            peer.bodyLeft -= skipped;
            const int end = peer.pending.indexOf("\r\n\r\n");
            if (peer.bodyLeft > 0 || end < 0)
                return;
            const QByteArray head = peer.pending.left(end);
            peer.pending.remove(0, end + 4);
            const int length = head.toLower().indexOf("content-length: ");
            peer.bodyLeft = length < 0 ? 0 : head.mid(length + 16).split('\r').first().toLongLong();
            m_script(socket, connection, peer.requests++);
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    Script m_script;
};

// Takes TLS connections with sitesim's certificate, finishes the handshake
// and then reads nothing more, as a server that stopped taking data would.
class StalledTlsServer : public QTcpServer {
public:
    StalledTlsServer()
        : m_certificate(sitesim::TestCa::instance().serverCertificatePem())
        , m_key(sitesim::TestCa::instance().serverKeyPem(), QSsl::Ec)
    {
        listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/in").arg(serverPort())); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->setReadBufferSize(1); });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

const QByteArray okAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");

// Trusts sitesim's test CA beside the system's, as site.conf's ca_certificate does.
HttpTransport transport(int inactivityMs = 5000, int deadlineMs = 0, qint64 maxAnswer = 0)
{
    HttpTransport t;
    t.extraCaPem = sitesim::TestCa::instance().caPem();
    t.inactivityMs = inactivityMs;
    t.deadlineMs = deadlineMs;
    t.maxAnswerBytes = maxAnswer;
    return t;
}

// Runs one request to its end.
void run(HttpRequest &exchange, const QByteArray &method, const QUrl &url,
    const HttpHeaders &headers = {}, QIODevice *body = nullptr, qint64 size = 0)
{
    QSignalSpy finished(&exchange, &HttpRequest::finished);
    if (body)
        exchange.start(method, url, headers, body, size);
    else
        exchange.start(method, url, headers);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xff);
    return bytes;
}

QStringList warnings;

void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings.append(text);
}

} // namespace

class tst_HttpRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void keptConnectionCarriesTheNextExchange_data();
    void keptConnectionCarriesTheNextExchange();
    void lessTrustRidesNoTrustedConnection();
    void extraCaKeepsTheSystemsAuthorities();
    void atMostFourConnectionsAHost();
    void streamedBodyArrivesWhole_data();
    void streamedBodyArrivesWhole();
    void answerStreamsIntoTheDevice_data();
    void answerStreamsIntoTheDevice();
    void asksForNothingItWasNotTold_data();
    void asksForNothingItWasNotTold();
    void rateLimitSpreadsTheBody();
    void encryptedBodyWaitsForTheConnection();
    void requestGoesAgainWhenAKeptConnectionDies();
    void bodyCutLongAfterItStartedIsNotSentAgain();
    void earlyAnswerEndsTheUploadAndTheConnection();
    void failures_data();
    void failures();
    void brokenAnswersFail_data();
    void brokenAnswersFail();
    void redirectsOnlyWhenAsked_data();
    void redirectsOnlyWhenAsked();
    void abortEndsAtOnce();
    void goesThroughTheProxyOfTheUrl_data();
    void goesThroughTheProxyOfTheUrl();
    void tunnelCarriesTheServersTls();
    void realSquidCarriesPlainHttp_data();
    void realSquidCarriesPlainHttp();
    void formNamesArriveEscaped_data();
    void formNamesArriveEscaped();

private:
    QUrl siteUrl(const QString &path, bool tls = false) const
    {
        return QUrl((tls ? m_site->server().httpsBase() : m_site->server().httpBase()) + path);
    }

    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<SquidFixture> m_squids[2]; // without and with proxy_auth
};

void tst_HttpRequest::initTestCase()
{
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
}

void tst_HttpRequest::init()
{
    QVERIFY(m_site->reset());
}

void tst_HttpRequest::keptConnectionCarriesTheNextExchange_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("kept") << true;
    QTest::newRow("a connection of its own") << false;
}

// sitesim names the client's port of every request's connection. A
// connection that curl closes takes its socket's watch with it: one left
// on would be polled on a closed socket (Qt warns of it) or on the next
// file that gets its number.
void tst_HttpRequest::keptConnectionCarriesTheNextExchange()
{
    QFETCH(bool, kept);
    m_site->server().answer("/k", Answer::text("kept"));
    HttpTransport t = transport();
    t.keepConnection = kept;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    for (int i = 0; i < 3; ++i) {
        HttpRequest exchange(t);
        run(exchange, "GET", siteUrl(QStringLiteral("/k"), true));
        QCOMPARE(exchange.error(), HttpRequest::Error::None);
        QCOMPARE(exchange.status(), 200);
        QCOMPARE(exchange.body(), QByteArray("kept"));
    }
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    QCOMPARE(warnings, QStringList());
    QSet<QByteArray> ports;
    for (const sitesim::Request &r : m_site->server().requests("/k"))
        ports.insert(r.header("REMOTE_PORT"));
    QVERIFY(!ports.contains(QByteArray()));
    QCOMPARE(ports.size(), kept ? 1 : 3);
}

// The connection a request that trusted the extra CA left open is not
// handed to one that does not: that one checks the certificate itself.
void tst_HttpRequest::lessTrustRidesNoTrustedConnection()
{
    m_site->server().clearRequests();
    m_site->server().answer("/t", Answer::text("trusted"));
    HttpRequest trusting(transport());
    run(trusting, "GET", siteUrl(QStringLiteral("/t"), true));
    QCOMPARE(trusting.error(), HttpRequest::Error::None);

    HttpTransport systemOnly = transport();
    systemOnly.extraCaPem.clear();
    HttpRequest doubting(systemOnly);
    run(doubting, "GET", siteUrl(QStringLiteral("/t"), true));
    QCOMPARE(doubting.error(), HttpRequest::Error::Tls);
    QCOMPARE(m_site->server().requests("/t").size(), 1);

    // The trusted connection was there all along: the next trusting request rides on it.
    HttpRequest again(transport());
    run(again, "GET", siteUrl(QStringLiteral("/t"), true));
    QCOMPARE(again.error(), HttpRequest::Error::None);
    const QList<sitesim::Request> arrived = m_site->server().requests("/t");
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(arrived.at(1).header("REMOTE_PORT"), arrived.at(0).header("REMOTE_PORT"));
}

// curl takes the extra CA as a blob, which replaces its own bundle; the TLS
// context of such a request gets the system's authorities besides.
void tst_HttpRequest::extraCaKeepsTheSystemsAuthorities()
{
    if (CaBundle::systemBundlePath().isEmpty())
        QSKIP("curl names no CA bundle file here");
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(
        SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    X509_STORE *store = SSL_CTX_get_cert_store(context.get());
    const int before = sk_X509_OBJECT_num(X509_STORE_get0_objects(store));
    QCOMPARE(CaBundle::addSystemAuthorities(nullptr, context.get(), nullptr), CURLE_OK);
    const int after = sk_X509_OBJECT_num(X509_STORE_get0_objects(store));
    QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

// Eight requests at once to one host share four connections: the server
// answers nobody until four are open, so more would all open first.
void tst_HttpRequest::atMostFourConnectionsAHost()
{
    QList<QPointer<QTcpSocket>> waiting;
    ScriptedServer *serverOf = nullptr;
    ScriptedServer server([&](QTcpSocket *socket, int, int) {
        waiting.append(socket);
        if (serverOf->received.size() < 4)
            return;
        for (const QPointer<QTcpSocket> &held : qAsConst(waiting)) {
            if (held)
                held->write(okAnswer);
        }
        waiting.clear();
    });
    serverOf = &server;
    std::vector<std::unique_ptr<HttpRequest>> requests;
    int finished = 0;
    for (int i = 0; i < 8; ++i) {
        requests.push_back(std::make_unique<HttpRequest>(transport()));
        connect(requests.back().get(), &HttpRequest::finished, this, [&finished] { ++finished; });
        requests.back()->start("GET", server.url(), {});
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished, 8, 20000);
    for (const auto &request : requests)
        QCOMPARE(request->error(), HttpRequest::Error::None);
    QCOMPARE(server.received.size(), 4);
}

void tst_HttpRequest::streamedBodyArrivesWhole_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void tst_HttpRequest::streamedBodyArrivesWhole()
{
    QFETCH(bool, tls);
    const QByteArray content = patterned(5 * 1024 * 1024 + 123);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    QVERIFY(file.seek(0));
    m_site->server().answer("/put", Answer::text("stored"));

    HttpRequest exchange(transport());
    QSignalSpy progress(&exchange, &HttpRequest::bodyProgress);
    run(exchange, "PATCH", siteUrl(QStringLiteral("/put"), tls),
        { { "Content-Type", "application/offset+octet-stream" } }, &file, content.size());

    QCOMPARE(exchange.error(), HttpRequest::Error::None);
    QCOMPARE(exchange.status(), 200);
    QCOMPARE(exchange.body(), QByteArray("stored"));
    QCOMPARE(progress.last().first().toLongLong(), qint64(content.size()));
    const QList<sitesim::Request> requests = m_site->server().requests("/put");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("PATCH"));
    QVERIFY(requests.first().body == content);
}

void tst_HttpRequest::answerStreamsIntoTheDevice_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<HttpRequest::Error>("error");
    QTest::newRow("http") << false << qint64(0) << HttpRequest::Error::None;
    QTest::newRow("https") << true << qint64(0) << HttpRequest::Error::None;
    QTest::newRow("past the bound")
        << false << qint64(1024 * 1024) << HttpRequest::Error::AnswerTooLarge;
}

// A download goes to its device as it arrives, with its progress, and is
// held to the transport's bound like any answer.
void tst_HttpRequest::answerStreamsIntoTheDevice()
{
    QFETCH(bool, tls);
    QFETCH(qint64, bound);
    QFETCH(HttpRequest::Error, error);
    const QByteArray content = patterned(3 * 1024 * 1024 + 7);
    m_site->server().answer("/download", Answer::binary(content));
    QTemporaryFile file;
    QVERIFY(file.open());

    HttpRequest exchange(transport(5000, 0, bound));
    exchange.setAnswerDevice(&file);
    QSignalSpy progress(&exchange, &HttpRequest::answerProgress);
    run(exchange, "GET", siteUrl(QStringLiteral("/download"), tls));
    QCOMPARE(exchange.error(), error);
    QVERIFY(exchange.body().isEmpty());
    if (error != HttpRequest::Error::None)
        return;
    QCOMPARE(exchange.status(), 200);
    QVERIFY(file.seek(0));
    QVERIFY(file.readAll() == content);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));
}

// What curl would add on its own stays out: no compressed answer is asked
// for, a big body does not wait for "100 Continue", no header the caller did
// not give, and a redirect is the answer, not a second request.
void tst_HttpRequest::asksForNothingItWasNotTold_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    const QByteArray moved(
        "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("GET") << QByteArray("GET") << 0 << okAnswer << 200;
    QTest::newRow("POST of 2 MiB") << QByteArray("POST") << 2 * 1024 * 1024 << okAnswer << 200;
    QTest::newRow("empty POST") << QByteArray("POST") << 0 << okAnswer << 200;
    QTest::newRow("redirect") << QByteArray("GET") << 0 << moved << 302;
}

void tst_HttpRequest::asksForNothingItWasNotTold()
{
    QFETCH(QByteArray, method);
    QFETCH(int, bodySize);
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    ScriptedServer server([&](QTcpSocket *socket, int, int) { socket->write(answer); });
    QBuffer body;
    body.setData(patterned(bodySize));
    body.open(QIODevice::ReadOnly);
    HttpRequest exchange(transport());
    run(exchange, method, server.url(), { { "X-Given", "1" } }, &body, bodySize);
    QCOMPARE(exchange.error(), HttpRequest::Error::None);
    QCOMPARE(exchange.status(), status);
    const QByteArray all = server.received.join();
    QCOMPARE(all.count(" HTTP/1.1\r\n"), 1);
    const QByteArray head = all.left(all.indexOf("\r\n\r\n") + 2).toLower();
    QList<QByteArray> names;
    for (const QByteArray &line : head.split('\n').mid(1)) {
        if (line.contains(':'))
            names.append(line.left(line.indexOf(':')));
    }
    QList<QByteArray> expected { "host", "x-given" };
    if (method == "POST")
        expected.append("content-length");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(names, expected);
}

void tst_HttpRequest::rateLimitSpreadsTheBody()
{
    m_site->server().answer("/slow", Answer::text("ok"));
    QBuffer body;
    body.setData(patterned(256 * 1024));
    body.open(QIODevice::ReadOnly);
    HttpRequest exchange(transport());
    exchange.setBodyRateLimit(512 * 1024);
    QElapsedTimer clock;
    clock.start();
    run(exchange, "POST", siteUrl(QStringLiteral("/slow")), {}, &body, body.size());
    QCOMPARE(exchange.error(), HttpRequest::Error::None);
    // Half a second at that rate, less the first small burst.
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_site->server().requests("/slow").first().body == body.data());
}

// What waits encrypted for the connection counts as queued: a server that
// stops reading holds the upload at a few blocks instead of the whole body
// being read from the file into memory.
void tst_HttpRequest::encryptedBodyWaitsForTheConnection()
{
    StalledTlsServer server;
    QBuffer body;
    body.setData(QByteArray(64 * 1024 * 1024, 'e'));
    body.open(QIODevice::ReadOnly);
    HttpRequest exchange(transport(300));
    run(exchange, "PATCH", server.url(), {}, &body, body.size());
    QCOMPARE(exchange.error(), HttpRequest::Error::Inactivity);
    QVERIFY2(exchange.bodyBytesSent() < 16 * 1024 * 1024,
        qPrintable(QString::number(exchange.bodyBytesSent())));
}

// The server closes a kept connection just as the next request goes out;
// nothing was answered, so the request goes once more on a new connection,
// its streamed body from the start.
void tst_HttpRequest::requestGoesAgainWhenAKeptConnectionDies()
{
    ScriptedServer server([](QTcpSocket *socket, int connection, int request) {
        if (connection == 0 && request == 1)
            socket->abort();
        else
            socket->write(okAnswer);
    });
    HttpRequest first(transport());
    run(first, "GET", server.url());
    QCOMPARE(first.error(), HttpRequest::Error::None);

    QBuffer body;
    body.setData("field=value");
    body.open(QIODevice::ReadOnly);
    HttpRequest second(transport());
    run(second, "POST", server.url(), {}, &body, body.size());
    QCOMPARE(second.error(), HttpRequest::Error::None);
    QCOMPARE(second.body(), QByteArray("ok"));
    QCOMPARE(server.received.size(), 2);
    QVERIFY(server.received.at(1).startsWith("POST /x HTTP/1.1\r\n"));
    QVERIFY(server.received.at(1).endsWith("\r\n\r\nfield=value"));
}

// A kept connection that dies after it carried the body for a while is an
// ordinary failure: the body is not sent once more.
void tst_HttpRequest::bodyCutLongAfterItStartedIsNotSentAgain()
{
    ScriptedServer server([](QTcpSocket *socket, int, int request) {
        if (request == 0)
            socket->write(okAnswer);
    });
    server.onBytes = [&server](QTcpSocket *socket, int connection) {
        if (connection == 0 && server.received.at(0).size() > 200 * 1024)
            socket->abort();
    };
    HttpRequest first(transport());
    run(first, "GET", server.url());

    QBuffer body;
    body.setData(patterned(256 * 1024));
    body.open(QIODevice::ReadOnly);
    HttpRequest second(transport());
    second.setBodyRateLimit(128 * 1024);
    run(second, "PATCH", server.url(), {}, &body, body.size());
    QCOMPARE(second.error(), HttpRequest::Error::Connection);
    QCOMPARE(server.received.size(), 1);
}

// A refusal that comes before the body was read ends the exchange with its
// status; the connection still holds unread body bytes and is not kept.
void tst_HttpRequest::earlyAnswerEndsTheUploadAndTheConnection()
{
    ScriptedServer server([](QTcpSocket *socket, int, int) {
        socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 6\r\n\r\ndenied");
        socket->setReadBufferSize(1);
    });
    QBuffer body;
    body.setData(QByteArray(64 * 1024 * 1024, 'b'));
    body.open(QIODevice::ReadOnly);
    HttpRequest exchange(transport());
    run(exchange, "PATCH", server.url(), {}, &body, body.size());
    QCOMPARE(exchange.error(), HttpRequest::Error::None);
    QCOMPARE(exchange.status(), 403);
    QCOMPARE(exchange.body(), QByteArray("denied"));
    QVERIFY(exchange.bodyBytesSent() < body.size());

    HttpRequest next(transport());
    run(next, "GET", server.url());
    QCOMPARE(server.received.size(), 2);
}

void tst_HttpRequest::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<HttpRequest::Error>("error");
    QTest::newRow("nobody listens") << "refused" << HttpRequest::Error::Connection;
    QTest::newRow("hangs up without an answer") << "hangup" << HttpRequest::Error::Connection;
    QTest::newRow("certificate of an unknown CA") << "untrusted" << HttpRequest::Error::Tls;
    QTest::newRow("silent server") << "silent" << HttpRequest::Error::Inactivity;
    QTest::newRow("trickling answer") << "trickle" << HttpRequest::Error::Deadline;
    QTest::newRow("answer past the bound") << "large" << HttpRequest::Error::AnswerTooLarge;
    QTest::newRow("unannounced answer past the bound")
        << "largeStream" << HttpRequest::Error::AnswerTooLarge;
    QTest::newRow("not HTTP") << "garbage" << HttpRequest::Error::Protocol;
    QTest::newRow("line break in a header") << "injection" << HttpRequest::Error::Protocol;
}

void tst_HttpRequest::failures()
{
    QFETCH(QString, kind);
    QFETCH(HttpRequest::Error, error);
    QTimer trickle;
    ScriptedServer server([&](QTcpSocket *socket, int, int) {
        if (kind == QLatin1String("trickle")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
            connect(&trickle, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            trickle.start(50);
        } else if (kind == QLatin1String("large")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n");
        } else if (kind == QLatin1String("largeStream")) {
            socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n"
                + QByteArray(2000, 'x'));
        } else if (kind == QLatin1String("garbage")) {
            socket->write("hello there\r\n\r\n");
        }
    });
    QUrl url = server.url();
    HttpHeaders headers;
    HttpTransport t = transport(1000, 300, 1000);
    if (kind == QLatin1String("refused"))
        url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
    else if (kind == QLatin1String("hangup"))
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_site->server().closingPort()));
    else if (kind == QLatin1String("untrusted")) {
        url = siteUrl(QStringLiteral("/"), true);
        t.extraCaPem.clear();
    } else if (kind == QLatin1String("silent"))
        t = transport(200);
    else if (kind == QLatin1String("injection"))
        headers.append({ QByteArray("Referer"), QByteArray("a\r\nX-Injected: 1") });

    HttpRequest exchange(t);
    run(exchange, "GET", url, headers);
    QCOMPARE(exchange.error(), error);
    QVERIFY(!exchange.errorString().isEmpty());
    QVERIFY(exchange.body().isEmpty());
    if (kind == QLatin1String("injection"))
        QCOMPARE(server.received.size(), 0);
}

// Answers that are not HTTP, or that two readers could read differently
// (a smuggled second answer), fail the request. Two are read one way only:
// chunks beside a length are read as chunks (HTTP/1.1 says the coding wins),
// and bytes past the announced length are dropped with the connection,
// which is then not used again.
void tst_HttpRequest::brokenAnswersFail_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("readAs"); // null: the request fails
    const QByteArray ok("HTTP/1.1 200 OK\r\n");
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n";
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QByteArray();
    QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << QByteArray();
    QTest::newRow("header without colon") << ok + "broken\r\n\r\n" << QByteArray();
    QTest::newRow("negative length") << ok + "Content-Length: -4\r\n\r\n" << QByteArray();
    QTest::newRow("chunk size not hexadecimal") << chunked + "\r\nzz\r\n" << QByteArray();
    QTest::newRow("chunk size past any body") << chunked + "\r\nffffffffffffffffff\r\n"
                                              << QByteArray();
    QTest::newRow("chunked not the final coding")
        << ok + "Transfer-Encoding: chunked, gzip\r\n\r\n2\r\nab\r\n0\r\n\r\n"
        << QByteArray();
    QTest::newRow("a coding only named like chunked")
        << ok + "Transfer-Encoding: xchunked\r\n\r\n2\r\nab\r\n0\r\n\r\n"
        << QByteArray();
    QTest::newRow("chunked on a second line after another coding") << chunked
            + "Transfer-Encoding: gzip\r\n\r\n2\r\nab\r\n0\r\n\r\n" << QByteArray();
    QTest::newRow("chunked beside a length")
        << chunked + "Content-Length: 2\r\n\r\n2\r\nab\r\n0\r\n\r\n"
        << QByteArray("ab");
    QTest::newRow("two lengths that differ")
        << ok + "Content-Length: 3\r\nContent-Length: 2\r\n\r\nabc" << QByteArray();
    QTest::newRow("a length list that differs")
        << ok + "Content-Length: 3, 2\r\n\r\nabc" << QByteArray();
    QTest::newRow("length with a sign") << ok + "Content-Length: +2\r\n\r\nab" << QByteArray();
    QTest::newRow("length past a 64-bit number")
        << ok + "Content-Length: 99999999999999999999\r\n\r\n"
        << QByteArray();
    QTest::newRow("chunk size with a sign") << chunked + "\r\n+5\r\nhello\r\n0\r\n\r\n"
                                            << QByteArray();
    QTest::newRow("chunk size with 0x") << chunked + "\r\n0x5\r\nhello\r\n0\r\n\r\n"
                                        << QByteArray();
    QTest::newRow("chunk size empty") << chunked + "\r\n;x\r\n" << QByteArray();
    QTest::newRow("chunk without its line feed") << chunked + "\r\n1\r\nab\r\n" << QByteArray();
    QTest::newRow("more after the answer") << ok + "Content-Length: 1\r\n\r\nab" << QByteArray("a");
    QTest::newRow("head past any bound")
        << ok + "X: " + QByteArray(300 * 1024, 'a') << QByteArray();
}

void tst_HttpRequest::brokenAnswersFail()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, readAs);
    ScriptedServer server([&](QTcpSocket *socket, int, int) {
        socket->write(answer);
        socket->disconnectFromHost();
    });
    HttpRequest exchange(transport(2000));
    run(exchange, "GET", server.url());
    if (!readAs.isNull()) {
        QCOMPARE(exchange.error(), HttpRequest::Error::None);
        QCOMPARE(exchange.body(), readAs);
        return;
    }
    QVERIFY2(exchange.error() != HttpRequest::Error::None,
        qPrintable(QStringLiteral("HTTP %1, body \"%2\"")
                       .arg(exchange.status())
                       .arg(QString::fromLatin1(exchange.body()))));
    QVERIFY(exchange.body().isEmpty());
}

void tst_HttpRequest::redirectsOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("fromTls");
    QTest::addColumn<bool>("toTls");
    QTest::addColumn<HttpRequest::Error>("error");
    QTest::addColumn<int>("status"); // of the answer, when there is one
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not asked: the redirect is the answer")
        << false << false << false << HttpRequest::Error::None << 302 << QByteArray("moved");
    QTest::newRow("asked: the target's answer")
        << true << false << false << HttpRequest::Error::None << 200 << QByteArray("arrived");
    QTest::newRow("asked, http to https with the extra CA")
        << true << false << true << HttpRequest::Error::None << 200 << QByteArray("arrived");
    QTest::newRow("asked, never https to http")
        << true << true << false << HttpRequest::Error::Protocol << 0 << QByteArray();
}

// A download may follow a host's redirects to addresses no less safe; every
// other request takes the redirect as its answer.
void tst_HttpRequest::redirectsOnlyWhenAsked()
{
    QFETCH(bool, asked);
    QFETCH(bool, fromTls);
    QFETCH(bool, toTls);
    QFETCH(HttpRequest::Error, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Answer moved = Answer::text("moved", 302);
    moved.headers.append({ "Location", siteUrl(QStringLiteral("/target"), toTls).toEncoded() });
    m_site->server().answer("/moved", moved);
    m_site->server().answer("/target", Answer::text("arrived"));

    HttpRequest exchange(transport());
    exchange.setRedirectsFollowed(asked);
    run(exchange, "GET", siteUrl(QStringLiteral("/moved"), fromTls));
    QCOMPARE(exchange.error(), error);
    QCOMPARE(exchange.body(), body);
    QCOMPARE(m_site->server().requests("/target").size(), status == 200 ? 1 : 0);
    if (error == HttpRequest::Error::None)
        QCOMPARE(exchange.status(), status);
}

void tst_HttpRequest::abortEndsAtOnce()
{
    ScriptedServer silent([](QTcpSocket *, int, int) {});
    HttpRequest exchange(transport());
    QSignalSpy finished(&exchange, &HttpRequest::finished);
    exchange.start("GET", silent.url(), {});
    QTRY_COMPARE(silent.received.size(), 1);
    exchange.abort();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(exchange.error(), HttpRequest::Error::Aborted);
    exchange.abort();
    QCOMPARE(finished.size(), 1);
}

namespace {

QByteArray proxyAddress(const ScriptedServer &proxy)
{
    // The password's "@" comes percent-encoded in the address.
    return "http://seller:p%40ss@127.0.0.1:" + QByteArray::number(proxy.serverPort());
}

const QByteArray sellerCredentials
    = "Proxy-Authorization: Basic " + QByteArray("seller:p@ss").toBase64() + "\r\n";

} // namespace

// Plain http:// goes to the proxy as an ordinary proxied request (the whole
// address as its target), https:// through a CONNECT tunnel; both carry the
// credentials of the proxy's address, and a proxy's refusal is the proxy's
// error, not the server's answer. A host that no_proxy names goes direct.
// (Qt takes no proxy for loopback addresses; the proxy resolves the name.)
void tst_HttpRequest::goesThroughTheProxyOfTheUrl_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<QByteArray>("proxyAnswer");
    QTest::addColumn<QByteArray>("request"); // how the proxy's first bytes begin
    QTest::addColumn<HttpRequest::Error>("error");
    QTest::addColumn<QString>("said"); // in the error

    const QByteArray head("GET http://site.paxendo.test:9/through?a=1 HTTP/1.1\r\n"
                          "Host: site.paxendo.test:9\r\n");
    QTest::newRow("http as a proxied request")
        << QByteArray("http_proxy") << "http://site.paxendo.test:9/through?a=1#part" << QByteArray()
        << okAnswer << head + sellerCredentials << HttpRequest::Error::None << QString();
    QTest::newRow("the proxy wants other credentials")
        << QByteArray("http_proxy") << "http://site.paxendo.test:9/through?a=1" << QByteArray()
        << QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"p\"\r\nContent-Length: 0\r\n\r\n")
        << head + sellerCredentials << HttpRequest::Error::Proxy
        << "HTTP 407 Proxy Authentication Required";
    QTest::newRow("the proxy's own refusal of http")
        << QByteArray("http_proxy") << "http://site.paxendo.test:9/through?a=1" << QByteArray()
        << QByteArray("HTTP/1.1 403 Forbidden\r\nX-Squid-Error: ERR_ACCESS_DENIED 0\r\n"
                      "Content-Length: 0\r\n\r\n")
        << head << HttpRequest::Error::Proxy << "HTTP 403 Forbidden";
    QTest::newRow("the proxy cannot reach the server")
        << QByteArray("http_proxy") << "http://site.paxendo.test:9/through?a=1" << QByteArray()
        << QByteArray("HTTP/1.1 502 Bad Gateway\r\nX-Squid-Error: ERR_CONNECT_FAIL 111\r\n"
                      "Content-Length: 0\r\n\r\n")
        << head << HttpRequest::Error::Connection << "HTTP 502 Bad Gateway";
    QTest::newRow("a tunnel to a server the proxy cannot reach")
        << QByteArray("https_proxy") << "https://site.paxendo.test/x" << QByteArray()
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n")
        << QByteArray("CONNECT site.paxendo.test:443 HTTP/1.1\r\n")
        << HttpRequest::Error::Connection << "HTTP 503 Service Unavailable";
    QTest::newRow("https through a tunnel the proxy refuses")
        << QByteArray("https_proxy") << "https://site.paxendo.test/x" << QByteArray()
        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
        << "CONNECT site.paxendo.test:443 HTTP/1.1\r\nHost: site.paxendo.test:443\r\n"
            + sellerCredentials
        << HttpRequest::Error::Proxy << "HTTP 403 Forbidden";
    QTest::newRow("no_proxy names the domain")
        << QByteArray("http_proxy") << "http://site.paxendo.test:9/"
        << QByteArray("x.test, .paxendo.test") << okAnswer << QByteArray()
        << HttpRequest::Error::Connection << QString();
}

void tst_HttpRequest::goesThroughTheProxyOfTheUrl()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, url);
    QFETCH(QByteArray, noProxy);
    QFETCH(QByteArray, proxyAnswer);
    QFETCH(QByteArray, request);
    QFETCH(HttpRequest::Error, error);
    QFETCH(QString, said);
    ScriptedServer proxy([&](QTcpSocket *socket, int, int) { socket->write(proxyAnswer); });
    HttpRequest exchange(transport());
    {
        const ProxyEnvironment environment(variable, proxyAddress(proxy), noProxy);
        run(exchange, "GET", QUrl(url));
    }

    QCOMPARE(exchange.error(), error);
    QVERIFY2(exchange.errorString().contains(said), qPrintable(exchange.errorString()));
    if (request.isEmpty()) {
        QCOMPARE(proxy.received.size(), 0);
        return;
    }
    QCOMPARE(proxy.received.size(), 1);
    QVERIFY2(proxy.received.first().startsWith(request), proxy.received.first().constData());
    if (error == HttpRequest::Error::None)
        QCOMPARE(exchange.body(), QByteArray("ok"));
}

// The tunnel carries TLS to the server, which is checked against the name of
// the address, not the proxy's: sitesim's certificate names 127.0.0.1 alone.
void tst_HttpRequest::tunnelCarriesTheServersTls()
{
    std::unique_ptr<QTcpSocket> upstream;
    int forwarded = 0;
    ScriptedServer *proxyOf = nullptr;
    ScriptedServer proxy([&](QTcpSocket *socket, int connection, int request) {
        if (request > 0)
            return;
        upstream = std::make_unique<QTcpSocket>();
        connect(upstream.get(), &QIODevice::readyRead, socket,
            [&, socket] { socket->write(upstream->readAll()); });
        upstream->connectToHost(QHostAddress::LocalHost, m_site->server().httpsPort());
        QVERIFY(upstream->waitForConnected(10000));
        forwarded = proxyOf->received.at(connection).size();
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
    });
    proxyOf = &proxy;
    proxy.onBytes = [&](QTcpSocket *, int connection) {
        if (!upstream)
            return;
        upstream->write(proxy.received.at(connection).mid(forwarded));
        forwarded = proxy.received.at(connection).size();
    };
    HttpRequest exchange(transport());
    {
        const ProxyEnvironment environment("https_proxy", proxyAddress(proxy), QByteArray());
        run(exchange, "GET",
            QUrl(
                QStringLiteral("https://site.paxendo.test:%1/").arg(m_site->server().httpsPort())));
    }
    QCOMPARE(exchange.error(), HttpRequest::Error::Tls);
    QVERIFY2(exchange.errorString().contains(QLatin1String("host name")),
        qPrintable(exchange.errorString()));
    QVERIFY(proxy.received.first().startsWith("CONNECT site.paxendo.test:"));
    QVERIFY(forwarded > proxy.received.first().indexOf("\r\n\r\n") + 4);
}

// Through Debian's Squid with its default rules, which refuse tunnels to any
// port but 443: plain http reaches sitesim as a proxied request, with the
// credentials of the proxy's address where Squid wants them; without them,
// and for https to another port, the exchange fails as the proxy's refusal.
void tst_HttpRequest::realSquidCarriesPlainHttp_data()
{
    QTest::addColumn<bool>("loginRequired");
    QTest::addColumn<bool>("withLogin");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<HttpRequest::Error>("error");
    QTest::addColumn<QString>("said");
    QTest::newRow("http") << false << false << false << HttpRequest::Error::None << QString();
    QTest::newRow("http with proxy_auth")
        << true << true << false << HttpRequest::Error::None << QString();
    QTest::newRow("http without the credentials proxy_auth wants")
        << true << false << false << HttpRequest::Error::Proxy << "HTTP 407";
    QTest::newRow("https to a port other than 443")
        << false << false << true << HttpRequest::Error::Proxy << "HTTP 403";
}

void tst_HttpRequest::realSquidCarriesPlainHttp()
{
    QFETCH(bool, loginRequired);
    QFETCH(bool, withLogin);
    QFETCH(bool, tls);
    QFETCH(HttpRequest::Error, error);
    QFETCH(QString, said);
    if (!SquidFixture::isInstalled())
        QSKIP("Debian's squid is not installed (scripts/install-deps.sh installs it)");
    const SquidFixture::Login seller { QStringLiteral("seller"), QStringLiteral("p@ss word") };
    // One Squid of each kind for the whole test case.
    std::unique_ptr<SquidFixture> &kept = m_squids[loginRequired ? 1 : 0];
    if (!kept)
        kept = std::make_unique<SquidFixture>(QStringList { QStringLiteral("site.paxendo.test") },
            loginRequired ? seller : SquidFixture::Login());
    const SquidFixture &squid = *kept;
    QVERIFY2(squid.isReady(), qPrintable(squid.problem()));

    const quint16 port = tls ? m_site->server().httpsPort() : m_site->server().httpPort();
    const QUrl url(QStringLiteral("%1://site.paxendo.test:%2/through-squid")
                       .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                       .arg(port));
    m_site->server().answer("/through-squid", Answer::text("ok"));
    HttpRequest exchange(transport());
    {
        const ProxyEnvironment environment(tls ? "https_proxy" : "http_proxy",
            squid.address(withLogin ? seller : SquidFixture::Login()), QByteArray());
        run(exchange, "GET", url);
    }
    QCOMPARE(exchange.error(), error);
    QVERIFY2(exchange.errorString().contains(said), qPrintable(exchange.errorString()));
    const QList<sitesim::Request> arrived = m_site->server().requests("/through-squid");
    if (error != HttpRequest::Error::None) {
        QVERIFY(arrived.isEmpty());
        return;
    }
    QCOMPARE(exchange.status(), 200);
    QCOMPARE(exchange.body(), QByteArray("ok"));
    QCOMPARE(arrived.size(), 1);
    QVERIFY2(arrived.first().header("Via").contains("paxendo-test-squid"),
        arrived.first().header("Via").constData());
}

// Names and file names are escaped as browsers do: a quote ends no quoted
// name and a line break adds no header line; the file's bytes arrive whole.
void tst_HttpRequest::formNamesArriveEscaped_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fromPath");
    QTest::newRow("plain, from memory") << "a.png" << false;
    QTest::newRow("Korean, from a file") << "사진 1.png" << true;
    QTest::newRow("backslashes of a Windows path") << "C:\\사진\\a.jpg" << true;
    QTest::newRow("quote and line break") << "a\"b\r\nX-Injected: yes.jpg" << true;
}

void tst_HttpRequest::formNamesArriveEscaped()
{
    QFETCH(QString, fileName);
    QFETCH(bool, fromPath);
    const QByteArray content = patterned(70000);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(content);
    file.close();
    HttpForm form;
    form.addField("mode", "image");
    if (fromPath)
        form.addFileFromPath("upfile", fileName, file.fileName(), "image/png");
    else
        form.addFile("upfile", fileName, content, "image/png");
    m_site->server().answer("/form", Answer::text("ok"));

    HttpRequest exchange(transport());
    QSignalSpy finished(&exchange, &HttpRequest::finished);
    exchange.start(siteUrl(QStringLiteral("/form")), { { "Referer", "http://x/" } }, form);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(exchange.error(), HttpRequest::Error::None);
    const QList<sitesim::Request> arrived = m_site->server().requests("/form");
    QCOMPARE(arrived.size(), 1);
    const sitesim::Request &r = arrived.first();
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QVERIFY(!r.hasHeader("X-Injected"));
    QCOMPARE(r.parts.size(), 2);
    QCOMPARE(r.parts.at(0).name, QByteArray("mode"));
    QCOMPARE(r.parts.at(0).content, QByteArray("image"));
    QCOMPARE(r.parts.at(1).name, QByteArray("upfile"));
    QCOMPARE(QUrl::fromPercentEncoding(r.parts.at(1).fileName), fileName);
    QCOMPARE(r.parts.at(1).contentType, QByteArray("image/png"));
    QVERIFY(r.parts.at(1).content == content);
}

QTEST_GUILESS_MAIN(tst_HttpRequest)
#include "tst_httprequest.moc"
