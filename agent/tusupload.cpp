#include "agent/tusupload.h"

#include "agent/retryschedule.h"
#include "net/httprequest.h"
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

qint64 offsetOf(const HttpRequest &exchange, bool &ok)
{
    return exchange.header("Upload-Offset").toLongLong(&ok);
}

// A HEAD answered so has no upload any more (expired, its store cleared, or
// refused to everyone once it was taken away).
bool isGone(int status)
{
    return status == 403 || status == 404 || status == 410;
}

// What the server said of a refusal, as one line of at most a few words that
// can be shown: its answer is outside input.
QString serverText(const QByteArray &body)
{
    constexpr int maxChars = 200;
    QString text = QString::fromUtf8(body.left(4 * maxChars));
    text = text.left(text.indexOf(QLatin1Char('\n'))).trimmed();
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    return text.left(maxChars);
}

// A request that may have reached the server, and got no answer from it. A
// refused certificate or a proxy's refusal kept it from the server.
bool isUnanswered(HttpRequest::Error error)
{
    return error != HttpRequest::Error::None && error != HttpRequest::Error::Tls
        && error != HttpRequest::Error::Proxy;
}

QString unansweredReason()
{
    return QStringLiteral(
        "빈 파일의 업로드를 만든 요청에 서버가 답하지 않았습니다. 이미 저장되었을 "
        "수 있어 다시 보내지 않았습니다 (다시 시도하면 한 번 더 저장될 수 "
        "있습니다)");
}

} // namespace

TusUpload::TusUpload(const Target &target, QObject *parent)
    : QObject(parent)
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
    if (!m_source.isOpen()) {
        const LocalFileMap::Outcome opened
            = m_source.open(m_target.path, m_target.size, m_target.fingerprint);
        if (opened != LocalFileMap::Outcome::Found) {
            emit failed(LocalFileMap::reason(opened), false, -1);
            return;
        }
    }
    // Same size and fingerprint, but written since the server's upload began
    // (while the agent did not run): what the server holds may be of other bytes.
    if (!m_target.uploadUrl.isEmpty() && m_target.modifiedNs != 0
        && m_target.modifiedNs != m_source.modifiedNs()) {
        m_target.uploadUrl.clear();
        emit created(QString());
        emit failed(UploadSource::changedReason(), false, -1);
        return;
    }
    if (!m_target.uploadUrl.isEmpty())
        readOffset();
    else if (m_target.creationUnanswered)
        emit failed(unansweredReason(), false, -1);
    else
        create();
}

void TusUpload::stop()
{
    m_stopped = true;
    if (HttpRequest *exchange = m_request) {
        m_request = nullptr;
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

void TusUpload::send(const QByteArray &method, const QUrl &url, HttpHeaders headers,
    qint64 bodySize, Handler done, bool ownConnection)
{
    HttpTransport transport = siteTransport();
    transport.keepConnection = !ownConnection;
    headers.prepend({ "Tus-Resumable", tusVersion });
    if (bodySize > 0) {
        // A body of the file may take hours on a slow link: it is bounded by
        // the inactivity time-out alone, which any stall trips.
        transport.deadlineMs = 0;
        headers.append({ "Content-Type", offsetType });
    }
    auto *exchange = new HttpRequest(transport, this);
    m_request = exchange;
    m_inFlight = 0;
    connect(exchange, &HttpRequest::bodyProgress, this, &TusUpload::onBodyProgress);
    connect(exchange, &HttpRequest::finished, this, [this, exchange, done] {
        exchange->deleteLater();
        if (m_request == exchange)
            m_request = nullptr;
        count(exchange->bodyBytesSent());
        (this->*done)(*exchange);
    });
    if (bodySize > 0) {
        exchange->setBodyBudget(m_target.budget);
        exchange->start(method, url, headers, &m_source, bodySize);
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

void TusUpload::create()
{
    // The server is asked first whether it answers at all: a creation that
    // then gets no answer was most likely taken, and is not sent again,
    // while one that cannot reach a server that is down is tried later.
    if (completesAtCreation())
        send("OPTIONS", m_target.endpoint, {}, 0, &TusUpload::onReachable);
    else
        sendCreation();
}

void TusUpload::onReachable(const HttpRequest &exchange)
{
    if (exchange.error() != HttpRequest::Error::None || exchange.status() < 200
        || exchange.status() > 299) {
        fail(exchange);
        return;
    }
    emit creatingComplete();
    if (!m_stopped)
        sendCreation();
}

void TusUpload::sendCreation()
{
    const HttpHeaders headers { defersLength()
            ? HttpHeaders::value_type("Upload-Defer-Length", "1")
            : HttpHeaders::value_type("Upload-Length", QByteArray::number(m_target.size)),
        { "Upload-Metadata", metadataHeader() } };
    m_bodyFrom = 0;
    // A kept connection that dies before any answer is tried again on a new
    // one by the network layer: harmless for a creation that stores nothing,
    // a second stored file for one that completes the upload.
    send("POST", m_target.endpoint, headers, 0, &TusUpload::onCreated, completesAtCreation());
}

void TusUpload::onCreated(const HttpRequest &exchange)
{
    if (completesAtCreation() && isUnanswered(exchange.error())) {
        emit failed(unansweredReason(), false, -1);
        return;
    }
    const QByteArray location = exchange.header("Location");
    if (exchange.error() != HttpRequest::Error::None || exchange.status() != 201
        || location.isEmpty()) {
        if (completesAtCreation())
            emit creationAnswered();
        fail(exchange);
        return;
    }
    m_target.uploadUrl = m_target.endpoint.resolved(QUrl::fromEncoded(location)).toString();
    emit created(m_target.uploadUrl);
    // Only now that its address is kept: a run ended in between would
    // otherwise find neither and create the file again.
    if (completesAtCreation())
        emit creationAnswered();
    if (m_stopped)
        return;
    // An empty upload is complete as created; a PATCH of it would be refused.
    if (m_target.size == 0 && !defersLength()) {
        emit progressed(0);
        emit finished();
        return;
    }
    patch(0);
}

void TusUpload::readOffset()
{
    send("HEAD", QUrl(m_target.uploadUrl), {}, 0, &TusUpload::onOffset);
}

void TusUpload::onOffset(const HttpRequest &exchange)
{
    const int status = exchange.status();
    if (exchange.error() == HttpRequest::Error::None && isGone(status)) {
        // What the server had is gone, so the file is sent again from the start.
        m_target.uploadUrl.clear();
        emit created(QString());
        if (!m_stopped)
            create();
        return;
    }
    bool ok = false;
    const qint64 offset = offsetOf(exchange, ok);
    if (exchange.error() != HttpRequest::Error::None || status < 200 || status > 299 || !ok
        || offset < 0 || offset > m_target.size) {
        fail(exchange);
        return;
    }
    emit progressed(offset);
    // An upload of deferred length is complete only once it is declared.
    if (offset == m_target.size && exchange.header("Upload-Defer-Length") != "1") {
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
    if (!m_source.seek(offset)) {
        emit failed(LocalFileMap::reason(LocalFileMap::Outcome::Unreadable), false, -1);
        return;
    }
    m_bodyFrom = offset;
    HttpHeaders headers { { "Upload-Offset", QByteArray::number(offset) } };
    // The empty file's PATCH declares its deferred length, with no body.
    if (m_target.size == 0)
        headers += { { "Upload-Length", "0" }, { "Content-Type", offsetType } };
    send("PATCH", QUrl(m_target.uploadUrl), headers, m_target.size - offset, &TusUpload::onPatched);
}

void TusUpload::onPatched(const HttpRequest &exchange)
{
    if (exchange.error() == HttpRequest::Error::BodyRead && m_source.hasChanged()) {
        // The last block was held back, so the server has an incomplete
        // upload of bytes that are not the registered file's: it is dropped.
        m_target.uploadUrl.clear();
        emit created(QString());
        emit failed(UploadSource::changedReason(), false, -1);
        return;
    }
    bool ok = false;
    const qint64 offset = offsetOf(exchange, ok);
    if (exchange.error() != HttpRequest::Error::None || exchange.status() != 204 || !ok
        || (offset <= m_bodyFrom && m_target.size > 0) || offset > m_target.size) {
        fail(exchange);
        return;
    }
    emit progressed(offset);
    if (offset == m_target.size)
        emit finished();
    else
        patch(offset);
}

void TusUpload::onTerminated(const HttpRequest &)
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

void TusUpload::fail(const HttpRequest &exchange)
{
    if (m_stopped)
        return;
    switch (exchange.error()) {
    case HttpRequest::Error::None:
        break;
    case HttpRequest::Error::BodyRead:
        emit failed(LocalFileMap::reason(LocalFileMap::Outcome::Unreadable), false, -1);
        return;
    case HttpRequest::Error::Tls:
    case HttpRequest::Error::Proxy:
        // A certificate that is not trusted now will not be in an hour
        // either, nor will a proxy's rule or its want of credentials change.
        emit failed(exchange.errorString(), false, -1);
        return;
    default:
        emit failed(QStringLiteral("네트워크 오류: %1").arg(exchange.errorString()), true, -1);
        return;
    }
    const int status = exchange.status();
    QString reason = status >= 400 && !worthRetrying(status)
        ? QStringLiteral("서버가 업로드를 거부했습니다 (HTTP %1)").arg(status)
        : QStringLiteral("서버 오류 (HTTP %1)").arg(status);
    // The server's own words, such as why its check of a completed upload failed.
    const QString said = serverText(exchange.body());
    if (!said.isEmpty())
        reason += QStringLiteral(": ") + said;
    emit failed(reason, worthRetrying(status),
        RetrySchedule::askedWaitMs(status, exchange.header("Retry-After")));
}
