#include "agent/tusupload.h"

#include "site/httpconnectionpool.h"
#include "site/httpexchange.h"
#include "site/sitessl.h"

namespace {

const QByteArray tusVersion = "1.0.0";
const QByteArray offsetType = "application/offset+octet-stream";
// Progress is announced at most this often: a fast link hands a block to the
// connection several hundred times a second.
constexpr int progressIntervalMs = 200;

// The server's refusals that a later attempt may overcome: a conflict over the
// offset, a lock held by an earlier request, a request to slow down.
bool worthRetrying(int status)
{
    return status >= 500 || status == 409 || status == 423 || status == 429;
}

qint64 offsetOf(const HttpExchange &exchange, bool &ok)
{
    return exchange.header("Upload-Offset").toLongLong(&ok);
}

} // namespace

TusUpload::TusUpload(HttpConnectionPool *pool, const Target &target, QObject *parent)
    : QObject(parent)
    , m_pool(pool)
    , m_target(target)
{
}

TusUpload::~TusUpload()
{
    stop();
}

void TusUpload::start()
{
    m_stopped = false;
    if (m_target.uploadUrl.isEmpty())
        create();
    else
        readOffset();
}

void TusUpload::stop()
{
    m_stopped = true;
    if (HttpExchange *exchange = m_exchange) {
        m_exchange = nullptr;
        count(exchange->bodyBytesSent());
        exchange->disconnect(this);
        exchange->abort();
        exchange->deleteLater();
    }
}

void TusUpload::terminate()
{
    stop();
    if (m_target.uploadUrl.isEmpty()) {
        emit terminated();
        return;
    }
    send("DELETE", QUrl(m_target.uploadUrl), {}, 0, &TusUpload::onTerminated);
}

void TusUpload::send(
    const QByteArray &method, const QUrl &url, HttpHeaders headers, qint64 bodySize, Handler done)
{
    HttpTransport transport = siteTransport();
    headers.prepend({ "Tus-Resumable", tusVersion });
    if (bodySize > 0) {
        // A body of the file may take hours on a slow link: it is bounded by
        // the inactivity time-out alone, which any stall trips.
        transport.deadlineMs = 0;
        headers.append({ "Content-Type", offsetType });
    }
    auto *exchange = new HttpExchange(transport, m_pool, this);
    m_exchange = exchange;
    m_inFlight = 0;
    connect(exchange, &HttpExchange::bodyProgress, this, &TusUpload::onBodyProgress);
    connect(exchange, &HttpExchange::finished, this, [this, exchange, done] {
        exchange->deleteLater();
        if (m_exchange == exchange)
            m_exchange = nullptr;
        count(exchange->bodyBytesSent());
        (this->*done)(*exchange);
    });
    if (bodySize > 0) {
        exchange->setBodyBudget(m_target.budget);
        exchange->start(method, url, headers, &m_file, bodySize);
    } else {
        exchange->start(method, url, headers);
    }
}

QByteArray TusUpload::metadataHeader() const
{
    QByteArray header;
    for (const auto &pair : m_target.metadata) {
        if (!header.isEmpty())
            header += ',';
        header += pair.first + ' ' + pair.second.toBase64();
    }
    return header;
}

// The file is opened once per object, unbuffered, so each block is read from
// the disk straight into the block that goes out; the size is checked again,
// so a file cut short since it was checked fails instead of sending less.
bool TusUpload::openAt(qint64 offset)
{
    if (!m_file.isOpen()) {
        m_file.setFileName(m_target.path);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
    }
    return m_file.size() >= m_target.size && m_file.seek(offset);
}

void TusUpload::create()
{
    const HttpHeaders headers { { "Upload-Length", QByteArray::number(m_target.size) },
        { "Upload-Metadata", metadataHeader() } };
    const bool withBody = m_target.creationWithUpload && m_target.size <= creationWithUploadLimit
        && m_target.size > 0;
    if (withBody && !openAt(0)) {
        emit failed(QStringLiteral("파일을 읽을 수 없습니다"), false);
        return;
    }
    m_bodyFrom = 0;
    send("POST", m_target.endpoint, headers, withBody ? m_target.size : 0, &TusUpload::onCreated);
}

void TusUpload::onCreated(const HttpExchange &exchange)
{
    const QByteArray location = exchange.header("Location");
    if (exchange.error() != HttpExchange::Error::None || exchange.status() != 201
        || location.isEmpty()) {
        fail(exchange);
        return;
    }
    m_target.uploadUrl = m_target.endpoint.resolved(QUrl::fromEncoded(location)).toString();
    emit created(m_target.uploadUrl);
    bool ok = false;
    const qint64 offset = offsetOf(exchange, ok);
    if (ok && offset == m_target.size) {
        emit progressed(offset);
        emit finished();
        return;
    }
    patch(ok ? offset : 0);
}

void TusUpload::readOffset()
{
    send("HEAD", QUrl(m_target.uploadUrl), {}, 0, &TusUpload::onOffset);
}

void TusUpload::onOffset(const HttpExchange &exchange)
{
    const int status = exchange.status();
    if (exchange.error() == HttpExchange::Error::None && (status == 404 || status == 410)) {
        // The server no longer has the upload (expired, or its store was
        // cleared): what it had is gone, so it is sent again from the start.
        m_target.uploadUrl.clear();
        emit created(QString());
        create();
        return;
    }
    bool ok = false;
    const qint64 offset = offsetOf(exchange, ok);
    if (exchange.error() != HttpExchange::Error::None || status < 200 || status > 299 || !ok
        || offset < 0 || offset > m_target.size) {
        fail(exchange);
        return;
    }
    emit progressed(offset);
    if (offset == m_target.size) {
        emit finished();
        return;
    }
    patch(offset);
}

// The rest of the file goes in one PATCH. A request can be aborted at any
// byte and the server keeps what it received, so cutting the file into
// pieces buys nothing for pause, cancel or a lost connection (the HEAD that
// follows any interruption tells where to go on), while every piece would
// cost a round trip and the server's bookkeeping. A server that takes less
// than the whole body in one request answers its offset, and the next PATCH
// goes on from there.
void TusUpload::patch(qint64 offset)
{
    if (m_stopped)
        return;
    if (!openAt(offset)) {
        emit failed(QStringLiteral("파일을 읽을 수 없습니다"), false);
        return;
    }
    m_bodyFrom = offset;
    send("PATCH", QUrl(m_target.uploadUrl), { { "Upload-Offset", QByteArray::number(offset) } },
        m_target.size - offset, &TusUpload::onPatched);
}

void TusUpload::onPatched(const HttpExchange &exchange)
{
    bool ok = false;
    const qint64 offset = offsetOf(exchange, ok);
    if (exchange.error() != HttpExchange::Error::None || exchange.status() != 204 || !ok
        || offset <= m_bodyFrom || offset > m_target.size) {
        fail(exchange);
        return;
    }
    emit progressed(offset);
    if (offset == m_target.size)
        emit finished();
    else
        patch(offset);
}

void TusUpload::onTerminated(const HttpExchange &)
{
    emit terminated();
}

void TusUpload::onBodyProgress(qint64 sent)
{
    count(sent);
    if (m_reported.isValid() && m_reported.elapsed() < progressIntervalMs)
        return;
    m_reported.start();
    emit progressed(m_bodyFrom + sent);
}

void TusUpload::count(qint64 sent)
{
    // A request sent again on a fresh connection starts its body anew.
    if (sent < m_inFlight)
        m_inFlight = 0;
    m_bytesSent += sent - m_inFlight;
    m_inFlight = sent;
}

void TusUpload::fail(const HttpExchange &exchange)
{
    if (m_stopped)
        return;
    switch (exchange.error()) {
    case HttpExchange::Error::None:
        break;
    case HttpExchange::Error::BodyRead:
        emit failed(QStringLiteral("파일을 읽을 수 없습니다"), false);
        return;
    default:
        emit failed(QStringLiteral("네트워크 오류: %1").arg(exchange.errorString()), true);
        return;
    }
    const int status = exchange.status();
    emit failed(status >= 400 && !worthRetrying(status)
            ? QStringLiteral("서버가 업로드를 거부했습니다 (HTTP %1)").arg(status)
            : QStringLiteral("서버 오류 (HTTP %1)").arg(status),
        worthRetrying(status));
}
