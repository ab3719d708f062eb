#include "site/httpexchange.h"

#include "net/bandwidthbudget.h"
#include "site/httpconnectionpool.h"

#include <QIODevice>
#include <QSslCertificate>
#include <QSslSocket>

namespace {

bool sendable(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

bool encrypted(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

int defaultPort(const QUrl &url)
{
    return encrypted(url) ? 443 : 80;
}

bool methodHasBody(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH";
}

} // namespace

HttpExchange::HttpExchange(
    const HttpTransport &transport, HttpConnectionPool *pool, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_pool(pool)
    , m_tls(QSslConfiguration::defaultConfiguration())
{
    if (!transport.extraCaPem.isEmpty())
        m_tls.addCaCertificates(QSslCertificate::fromData(transport.extraCaPem, QSsl::Pem));
    m_inactivity.setSingleShot(true);
    m_deadline.setSingleShot(true);
    m_pace.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] {
        complete(Error::Inactivity,
            QStringLiteral("%1초 동안 오가는 데이터가 없어 중단했습니다")
                .arg(m_transport.inactivityMs / 1000.0));
    });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        complete(Error::Deadline,
            QStringLiteral("%1초 안에 끝나지 않아 중단했습니다")
                .arg(m_transport.deadlineMs / 1000.0));
    });
    connect(&m_pace, &QTimer::timeout, this, &HttpExchange::writeBody);
}

HttpExchange::~HttpExchange()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::start(
    const QByteArray &method, const QUrl &url, const HttpHeaders &headers, const QByteArray &body)
{
    m_smallBody = body;
    start(method, url, headers, nullptr, body.size());
}

void HttpExchange::start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
    QIODevice *body, qint64 size)
{
    Q_ASSERT(!m_started);
    m_started = true;
    m_method = method;
    m_url = url;
    m_device = body;
    m_deviceStart = body ? body->pos() : 0;
    m_bodySize = size;

    m_proxy = HttpProxy::forUrl(url);
    bool valid = (url.scheme() == QLatin1String("http") || encrypted(url)) && !url.host().isEmpty()
        && sendable(method);
    for (const auto &header : headers)
        valid
            = valid && !header.first.isEmpty() && sendable(header.first) && sendable(header.second);
    buildHead(headers);

    if (!valid) {
        // Reported from the event loop, as any other failure, so the caller's
        // connections made after start() see it.
        QMetaObject::invokeMethod(
            this, [this] { complete(Error::Protocol, QStringLiteral("보낼 수 없는 요청입니다")); },
            Qt::QueuedConnection);
        return;
    }
    if (m_transport.deadlineMs > 0)
        m_deadline.start(m_transport.deadlineMs);
    m_parser = std::make_unique<HttpResponseParser>(method == "HEAD", m_transport.maxAnswerBytes);
    if (QSslSocket *socket = m_pool ? m_pool->take(poolKey(), poolTls()) : nullptr) {
        m_reused = true;
        attach(socket);
        sendHead();
    } else {
        connectSocket();
    }
}

// "Host" names the server in both forms; a proxy gets the whole address
// (never its user part) and the credentials of its own address.
void HttpExchange::buildHead(const HttpHeaders &headers)
{
    QByteArray target = forwarded()
        ? m_url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
        : m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (m_url.port(defaultPort(m_url)) != defaultPort(m_url))
        host += ':' + QByteArray::number(m_url.port());
    m_head = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const QByteArray credentials = HttpProxy::authorization(m_proxy);
    if (forwarded() && !credentials.isEmpty())
        m_head += "Proxy-Authorization: " + credentials + "\r\n";
    for (const auto &header : headers)
        m_head += header.first + ": " + header.second + "\r\n";
    if (m_bodySize > 0 || methodHasBody(m_method))
        m_head += "Content-Length: " + QByteArray::number(m_bodySize) + "\r\n";
    m_head += "\r\n";
}

void HttpExchange::setBodyRateLimit(qint64 bytesPerSecond)
{
    m_ownBudget = std::make_unique<BandwidthBudget>(bytesPerSecond);
    setBodyBudget(m_ownBudget.get());
}

void HttpExchange::setBodyBudget(BandwidthBudget *budget)
{
    if (m_budget)
        m_budget->disconnect(this);
    m_budget = budget;
    if (!budget)
        return;
    // A new rate may let a waiting body go on at once.
    connect(budget, &BandwidthBudget::changed, this, [this] {
        if (m_pace.isActive()) {
            m_pace.stop();
            writeBody();
        }
    });
}

void HttpExchange::abort()
{
    complete(Error::Aborted, QStringLiteral("중단했습니다"));
}

QByteArray HttpExchange::header(const QByteArray &name) const
{
    return m_parser ? m_parser->header(name) : QByteArray();
}

HttpHeaders HttpExchange::headers() const
{
    return m_parser ? m_parser->headers() : HttpHeaders();
}

QByteArray HttpExchange::body() const
{
    // Part of an answer is no answer.
    return m_finished && m_error == Error::None ? m_parser->body() : QByteArray();
}

void HttpExchange::connectSocket()
{
    auto *socket = new QSslSocket;
    attach(socket);
    activity();
    if (viaHttpProxy()) {
        socket->setProxy(QNetworkProxy::NoProxy);
        connect(socket, &QAbstractSocket::connected, this,
            encrypted(m_url) ? &HttpExchange::sendConnect : &HttpExchange::sendHead);
        socket->connectToHost(m_proxy.hostName(), m_proxy.port());
        return;
    }
    // Directly, or through a SOCKS proxy that the socket speaks itself.
    socket->setProxy(m_proxy);
    const quint16 port = quint16(m_url.port(defaultPort(m_url)));
    if (encrypted(m_url)) {
        socket->setSslConfiguration(m_tls);
        connect(socket, &QSslSocket::encrypted, this, &HttpExchange::sendHead);
        socket->connectToHostEncrypted(m_url.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, &HttpExchange::sendHead);
        socket->connectToHost(m_url.host(), port);
    }
}

void HttpExchange::sendConnect()
{
    if (m_finished)
        return;
    activity();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray authority = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (authority.contains(':'))
        authority = '[' + authority + ']';
    authority += ':' + QByteArray::number(m_url.port(defaultPort(m_url)));
    QByteArray head = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    const QByteArray credentials = HttpProxy::authorization(m_proxy);
    if (!credentials.isEmpty())
        head += "Proxy-Authorization: " + credentials + "\r\n";
    // The proxy's answer to CONNECT has no body to read, whatever it says.
    m_tunnel = std::make_unique<HttpResponseParser>(true, 0);
    m_socket->write(head + "\r\n");
}

void HttpExchange::onTunnelAnswer()
{
    const QByteArray data = m_socket->read(1);
    m_tunnel->feed(data.constData(), data.size());
    if (m_tunnel->hasFailed()) {
        complete(Error::Proxy,
            QStringLiteral("프록시의 응답을 읽을 수 없습니다: %1").arg(m_tunnel->errorString()));
    } else if (m_tunnel->isDone()) {
        const int status = m_tunnel->status();
        const QByteArray reason = m_tunnel->reasonPhrase();
        m_tunnel.reset();
        if (status / 100 == 2)
            startTls();
        else
            failByProxy(status, reason);
    }
}

void HttpExchange::startTls()
{
    m_socket->setSslConfiguration(m_tls);
    m_socket->setPeerVerifyName(m_url.host());
    connect(m_socket, &QSslSocket::encrypted, this, &HttpExchange::sendHead);
    m_socket->startClientEncryption();
}

// A proxy's 4xx is its refusal (its rules, its want of credentials), which
// no retry changes; its 5xx says it could not reach the server, a connection
// failure like any other.
void HttpExchange::failByProxy(int status, const QByteArray &reason)
{
    const bool refused = status / 100 == 4;
    const QString said = QStringLiteral("HTTP %1 %2").arg(status).arg(QString::fromLatin1(reason));
    complete(refused ? Error::Proxy : Error::Connection,
        (refused ? QStringLiteral("프록시가 요청을 거부했습니다 (%1)")
                 : QStringLiteral("프록시가 서버에 연결하지 못했습니다 (%1)"))
            .arg(said.trimmed()));
}

void HttpExchange::attach(QSslSocket *socket)
{
    m_socket = socket;
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, this, &HttpExchange::onReadyRead);
    connect(socket, &QIODevice::bytesWritten, this, &HttpExchange::onBytesWritten);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &HttpExchange::onBytesWritten);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpExchange::onDisconnected);
}

// The head and a body in memory go out in one write, with Nagle's algorithm
// off: a second small write would otherwise wait for the server's delayed
// acknowledgement of the first.
void HttpExchange::sendHead()
{
    if (m_finished)
        return;
    activity();
    if (!m_reused)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_bodyClock.start();
    m_headSent = true;
    if (!m_device) {
        m_socket->write(m_head + m_smallBody);
        m_bodySent = m_smallBody.size();
        // Out now rather than at the next turn of the event loop.
        m_socket->flush();
        return;
    }
    m_socket->write(m_head);
    writeBody();
}

// Keeps a few blocks queued beyond what the connection is taking, so the
// kernel always has data while the memory held stays small. Blocks of 256 KiB
// moved a big file 7 % faster than blocks of 1 MiB (the median of ten paired
// 2 GiB runs against a local tus server), likely because the block and the
// socket's buffer then stay in the processor's cache. Over TLS a block
// leaves the plain buffer as soon as it is encrypted: what waits encrypted
// counts too, or the whole body would pile up in memory.
void HttpExchange::writeBody()
{
    const QPointer<HttpExchange> self(this);
    while (!m_finished && m_bodySent < m_bodySize
        && m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < queuedBodyBytes) {
        qint64 block = qMin(writeBlockBytes, m_bodySize - m_bodySent);
        if (m_budget) {
            int waitMs = 0;
            block = m_budget->take(block, waitMs);
            if (block == 0) {
                m_pace.start(waitMs);
                return;
            }
        }
        if (!m_device) {
            complete(Error::BodyRead, QStringLiteral("보낼 파일이 닫혔습니다"));
            return;
        }
        // One block is read again and again: a new one for every block would
        // cost the memory's mapping and zeroing each time.
        m_block.resize(int(block));
        const qint64 got = m_device->read(m_block.data(), block);
        if (got <= 0) {
            complete(Error::BodyRead,
                QStringLiteral("파일을 읽지 못했습니다: %1").arg(m_device->errorString()));
            return;
        }
        m_socket->write(m_block.constData(), got);
        m_bodySent += got;
        emit bodyProgress(m_bodySent);
        if (!self)
            return;
    }
}

void HttpExchange::onReadyRead()
{
    if (m_finished)
        return;
    activity();
    // The tunnel's answer is read a byte at a time: what follows it is the
    // server's TLS, which the socket must read itself.
    while (m_tunnel && m_socket->bytesAvailable() > 0 && !m_finished)
        onTunnelAnswer();
    if (m_tunnel || m_finished || !m_headSent)
        return;
    const QByteArray data = m_socket->readAll();
    m_parser->feed(data.constData(), data.size());
    if (m_parser->hasFailed()) {
        complete(m_parser->bodyTooLarge() ? Error::AnswerTooLarge : Error::Protocol,
            m_parser->errorString());
    } else if (m_parser->isDone()) {
        // An answer that came before the whole body was sent (a refusal)
        // leaves the connection unusable for another request.
        finishAnswer(m_parser->keepAlive() && m_bodySent == m_bodySize);
    }
}

void HttpExchange::finishAnswer(bool keepConnection)
{
    if (answerOfTheProxy()) {
        failByProxy(m_parser->status(), m_parser->reasonPhrase());
        return;
    }
    releaseSocket(keepConnection);
    complete(Error::None);
}

void HttpExchange::onBytesWritten(qint64)
{
    if (m_finished)
        return;
    activity();
    // A TLS handshake writes too; the body follows the head only.
    if (m_headSent && m_device && m_bodySent < m_bodySize && !m_pace.isActive())
        writeBody();
}

void HttpExchange::onSocketError()
{
    if (m_finished)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    if (!m_parser->hasStarted() && retryOnFreshConnection())
        return;
    const bool tls = error == QAbstractSocket::SslHandshakeFailedError
        || error == QAbstractSocket::SslInternalError
        || error == QAbstractSocket::SslInvalidUserDataError;
    QString why = (tls ? QStringLiteral("보안 연결에 실패했습니다: %1")
                       : QStringLiteral("연결에 실패했습니다: %1"))
                      .arg(m_socket->errorString());
    if (m_proxy.type() != QNetworkProxy::NoProxy)
        why += QStringLiteral(" (프록시 %1:%2)").arg(m_proxy.hostName()).arg(m_proxy.port());
    complete(tls ? Error::Tls : Error::Connection, why);
}

void HttpExchange::onDisconnected()
{
    if (m_finished)
        return;
    const QByteArray rest = m_socket->readAll();
    m_parser->feed(rest.constData(), rest.size());
    if (!m_parser->isDone() && !m_parser->hasFailed())
        m_parser->connectionClosed();
    if (m_parser->isDone()) {
        finishAnswer(false);
        return;
    }
    if (!m_parser->hasStarted() && retryOnFreshConnection())
        return;
    complete(m_parser->bodyTooLarge() ? Error::AnswerTooLarge : Error::Connection,
        m_parser->errorString());
}

// A kept connection that the server closed just as the request went out has
// processed nothing: the request goes once more on a new connection, as
// browsers do. Such a connection fails at once; one that carried the body for
// longer failed for another reason, and its body is not sent again.
bool HttpExchange::retryOnFreshConnection()
{
    if (!m_reused || (m_headSent && m_bodyClock.elapsed() > staleConnectionMs)
        || (m_device && !m_device->seek(m_deviceStart)))
        return false;
    m_reused = false;
    releaseSocket(false);
    m_headSent = false;
    m_bodySent = 0;
    m_tunnel.reset();
    m_parser = std::make_unique<HttpResponseParser>(m_method == "HEAD", m_transport.maxAnswerBytes);
    connectSocket();
    return true;
}

void HttpExchange::activity()
{
    m_inactivity.start(m_transport.inactivityMs);
}

void HttpExchange::complete(Error error, const QString &why)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    m_errorString = why;
    m_inactivity.stop();
    m_deadline.stop();
    m_pace.stop();
    releaseSocket(false);
    emit finished();
}

void HttpExchange::releaseSocket(bool keep)
{
    if (!m_socket)
        return;
    QSslSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    if (keep && m_pool) {
        m_pool->put(poolKey(), poolTls(), socket);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

QString HttpExchange::poolKey() const
{
    QString key = m_url.scheme() + QLatin1String("://") + m_url.host() + QLatin1Char(':')
        + QString::number(m_url.port(defaultPort(m_url)));
    if (m_proxy.type() != QNetworkProxy::NoProxy)
        key += QStringLiteral(" via %1 %2@%3:%4")
                   .arg(int(m_proxy.type()))
                   .arg(m_proxy.user(), m_proxy.hostName())
                   .arg(m_proxy.port());
    return key;
}

bool HttpExchange::forwarded() const
{
    return viaHttpProxy() && !encrypted(m_url);
}

// The proxy's own refusals: 407 is the proxy's status alone, and a proxy
// marks the error answers it makes itself (Proxy-Status with an error, or
// Squid's X-Squid-Error), so an origin server's 403 stays the server's.
bool HttpExchange::answerOfTheProxy() const
{
    if (!forwarded())
        return false;
    return m_parser->status() == 407 || !m_parser->header("X-Squid-Error").isEmpty()
        || m_parser->header("Proxy-Status").contains("error=");
}

QSslConfiguration HttpExchange::poolTls() const
{
    // Plain connections are the same whatever the TLS settings.
    return encrypted(m_url) ? m_tls : QSslConfiguration();
}
