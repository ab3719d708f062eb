#include "net/httprequest.h"

#include "net/bandwidthbudget.h"
#include "net/cabundle.h"
#include "net/curlerrortext.h"
#include "net/curlmulti.h"
#include "net/httpform.h"
#include "net/httpproxy.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QMetaMethod>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimerEvent>

#include <curl/curl.h>

namespace {

// How soon a kept connection that the server had closed may still carry the
// request once more on a new connection: one that carried the body for
// longer failed for another reason, and its body is not sent again.
constexpr qint64 staleConnectionMs = 1000;
// curl's buffer for a streamed body: the blocks read from the device.
constexpr long uploadBufferBytes = 256 * 1024;
// How often the progress signals go out while bytes move.
constexpr int progressIntervalMs = 50;
constexpr long maxRedirects = 5;
// Precise, as the deadline's: when both bounds have passed (a caller's
// deadline often caps the inactivity at the same length) the deadline, set
// first, is the one that ends the request; a coarse timer, which may be due
// up to 5 % early, would report a stall instead.
constexpr Qt::TimerType stallTimerType = Qt::PreciseTimer;

bool sendable(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

bool methodHasBody(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH";
}

bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

// What is not an HTTP answer, or not one curl reads (HTTP/0.9, a broken
// chunk, conflicting lengths).
bool isProtocolFailure(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_URL_MALFORMAT:
    case CURLE_RANGE_ERROR:
        return true;
    default:
        return false;
    }
}

// A length is digits alone, and every length an answer names (in one list or
// on several lines) is the same: two readers of lengths that differ could
// see two different answers, so such an answer is refused. curl itself takes
// the last one.
bool lengthsAgree(const HttpHeaders &headers)
{
    QByteArray first;
    for (const auto &header : headers) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &item : header.second.split(',')) {
            const QByteArray length = item.trimmed();
            const bool digits = !length.isEmpty()
                && std::all_of(
                    length.cbegin(), length.cend(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || (!first.isEmpty() && length != first))
                return false;
            first = length;
        }
    }
    return true;
}

} // namespace

struct HttpRequest::Transfer {
    HttpRequest *q;
    HttpTransport transport;
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    curl_mime *mime = nullptr;
    char curlError[CURL_ERROR_SIZE] = {};

    QByteArray method;
    QUrl url;
    QNetworkProxy proxy;
    QByteArray smallBody;
    QByteArray caBundle;
    QPointer<QIODevice> device;
    qint64 deviceStart = 0;
    qint64 bodySize = 0;
    qint64 bodySent = 0;
    QElapsedTimer bodyClock;

    std::unique_ptr<BandwidthBudget> ownBudget;
    QPointer<BandwidthBudget> budget;
    // Timers without objects of their own (a small exchange would make and
    // connect four); each is started for one time-out, see onTimer().
    QBasicTimer pace;
    QBasicTimer progress;
    bool paused = false;

    QPointer<QNetworkCookieJar> jar;
    QPointer<QIODevice> answerDevice;
    QByteArray answer;
    qint64 received = 0;
    qint64 answerTotal = -1;
    curl_off_t uploadedNow = 0;
    curl_off_t downloadedNow = 0;
    bool progressDue = false;

    // The answer's head being read: its status line and header lines; a new
    // status line (an interim answer, the proxy's to CONNECT) starts anew.
    int status = 0;
    QByteArray reason;
    HttpHeaders headers;

    QBasicTimer inactivity;
    QElapsedTimer lastActivity;
    QBasicTimer deadline;
    bool started = false;
    bool finished = false;
    bool running = false;
    bool followRedirects = false;
    Error error = Error::None;
    QString errorString;
    // A refusal of a callback of ours, which curl reports as its own error.
    Error refusal = Error::None;
    QString refusalString;

    explicit Transfer(HttpRequest *request, const HttpTransport &t)
        : q(request)
        , transport(t)
    {
    }

    ~Transfer() { release(); }

    qint64 answerBound() const
    {
        return transport.maxAnswerBytes > 0 ? transport.maxAnswerBytes
                                            : HttpTransport::defaultAnswerBound;
    }

    void begin(const QByteArray &verb, const QUrl &target, const HttpHeaders &given);
    bool configure(const HttpHeaders &given);
    void setMethod();
    void setProxy();
    void setForm(const HttpForm &form);
    void failLater(const QString &why);
    // Called for every piece that moves: a time stamp, not a timer set anew.
    void activity() { lastActivity.start(); }
    void watchActivity()
    {
        activity();
        inactivity.start(transport.inactivityMs, stallTimerType, q);
    }
    void onTimer(int id);
    void onQuiet();
    void resume();
    void onDone(CURLcode code);
    void failByProxy(int code, const QByteArray &phrase);
    bool answerOfTheProxy() const;
    void keepCookies();
    QString curlReason(Error kind, CURLcode code) const;
    void complete(Error why, const QString &text = QString());
    void release();
    void emitProgress();
    void flushProgress();

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onWrite(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *data, size_t size, size_t count, void *self);
    static int onSeek(void *self, curl_off_t offset, int origin);
    static int onProgress(void *self, curl_off_t downloadTotal, curl_off_t downloadNow,
        curl_off_t uploadTotal, curl_off_t uploadNow);
};

HttpRequest::HttpRequest(const HttpTransport &transport, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Transfer>(this, transport))
{
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::setCookieJar(QNetworkCookieJar *jar)
{
    d->jar = jar;
}

void HttpRequest::setBodyBudget(BandwidthBudget *budget)
{
    if (d->budget)
        d->budget->disconnect(this);
    d->budget = budget;
    if (!budget)
        return;
    // A new rate may let a waiting body go on at once.
    connect(budget, &BandwidthBudget::changed, this, [this] {
        if (d->pace.isActive()) {
            d->pace.stop();
            d->resume();
        }
    });
}

void HttpRequest::setBodyRateLimit(qint64 bytesPerSecond)
{
    d->ownBudget = std::make_unique<BandwidthBudget>(bytesPerSecond);
    setBodyBudget(d->ownBudget.get());
}

void HttpRequest::setAnswerDevice(QIODevice *device)
{
    d->answerDevice = device;
}

void HttpRequest::setRedirectsFollowed(bool followed)
{
    d->followRedirects = followed;
}

void HttpRequest::start(
    const QByteArray &method, const QUrl &url, const HttpHeaders &headers, const QByteArray &body)
{
    d->smallBody = body;
    d->bodySize = body.size();
    d->begin(method, url, headers);
}

void HttpRequest::start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
    QIODevice *body, qint64 size)
{
    d->device = body;
    d->deviceStart = body ? body->pos() : 0;
    d->bodySize = size;
    d->begin(method, url, headers);
}

void HttpRequest::start(const QUrl &url, const HttpHeaders &headers, const HttpForm &form)
{
    d->easy = CurlMulti::forThisThread().takeHandle();
    d->setForm(form);
    d->begin("POST", url, headers);
}

void HttpRequest::timerEvent(QTimerEvent *event)
{
    d->onTimer(event->timerId());
}

void HttpRequest::abort()
{
    d->complete(Error::Aborted, QStringLiteral("중단했습니다"));
}

bool HttpRequest::isFinished() const
{
    return d->finished;
}

HttpRequest::Error HttpRequest::error() const
{
    return d->error;
}

QString HttpRequest::errorString() const
{
    return d->errorString;
}

int HttpRequest::status() const
{
    return d->status;
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (auto it = d->headers.crbegin(); it != d->headers.crend(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it->second;
    }
    return QByteArray();
}

HttpHeaders HttpRequest::headers() const
{
    return d->headers;
}

QByteArray HttpRequest::body() const
{
    // Part of an answer is no answer.
    return d->finished && d->error == Error::None ? d->answer : QByteArray();
}

QUrl HttpRequest::url() const
{
    return d->url;
}

qint64 HttpRequest::bodyBytesSent() const
{
    return d->bodySent;
}

void HttpRequest::Transfer::begin(
    const QByteArray &verb, const QUrl &target, const HttpHeaders &given)
{
    Q_ASSERT(!started);
    started = true;
    method = verb;
    url = target;
    if (!easy)
        easy = CurlMulti::forThisThread().takeHandle();
    const bool web
        = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    bool valid = web && !url.host().isEmpty() && !method.isEmpty() && sendable(method)
        && !method.contains(' ');
    for (const auto &header : given)
        valid = valid && !header.first.isEmpty() && sendable(header.first)
            && !header.first.contains(':') && sendable(header.second);
    // Refused before a byte is sent, and reported from the event loop as any
    // other failure, so the caller's connections made after start() see it.
    if (!valid) {
        failLater(QStringLiteral("보낼 수 없는 요청입니다"));
        return;
    }
    if (!configure(given)) {
        failLater(QStringLiteral("요청을 준비하지 못했습니다"));
        return;
    }
    if (transport.deadlineMs > 0)
        // A coarse timer may fire up to 5 % early; a deadline never does.
        deadline.start(transport.deadlineMs, Qt::PreciseTimer, q);
    watchActivity();
    running = CurlMulti::forThisThread().add(easy, [this](CURLcode code) {
        running = false;
        onDone(code);
    });
    if (!running) {
        inactivity.stop();
        deadline.stop();
        failLater(QStringLiteral("요청을 시작하지 못했습니다"));
    }
}

void HttpRequest::Transfer::failLater(const QString &why)
{
    QMetaObject::invokeMethod(
        q, [this, why] { complete(Error::Protocol, why); }, Qt::QueuedConnection);
}

bool HttpRequest::Transfer::configure(const HttpHeaders &given)
{
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url.toEncoded(QUrl::RemoveFragment).constData());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_PRIVATE, this);
    set(CURLOPT_ERRORBUFFER, curlError);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TCP_NODELAY, 1L);
    set(CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    if (followRedirects) {
        set(CURLOPT_MAXREDIRS, maxRedirects);
        set(CURLOPT_REDIR_PROTOCOLS_STR,
            url.scheme() == QLatin1String("https") ? "https" : "http,https");
    }
    set(CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(answerBound()));
    if (!transport.keepConnection) {
        set(CURLOPT_FRESH_CONNECT, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);
    }
    // Also for plain http when a redirect may lead to https.
    const bool mayUseTls = url.scheme() == QLatin1String("https") || followRedirects;
    if (!transport.extraCaPem.isEmpty() && mayUseTls) {
        // The blob is shared, not copied (curl only reads it).
        caBundle = transport.extraCaPem;
        if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CaBundle::addSystemAuthorities)
            != CURLE_OK)
            caBundle = CaBundle::withSystemCertificates(transport.extraCaPem);
        curl_blob blob { const_cast<char *>(caBundle.constData()), size_t(caBundle.size()),
            CURL_BLOB_NOCOPY };
        set(CURLOPT_CAINFO_BLOB, &blob);
        // Where the system keeps its authorities in a store, not a file
        // (Windows), curl reads that store beside the blob.
        set(CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
    }
    setProxy();
    setMethod();

    // curl's own defaults that the caller did not ask for are left out: no
    // "Expect: 100-continue" wait, no form type on a body of another kind.
    const auto has = [&given](const char *name) {
        return std::any_of(given.cbegin(), given.cend(),
            [name](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    };
    const auto append = [this](const QByteArray &line) {
        headerList = curl_slist_append(headerList, line.constData());
    };
    append("Expect:");
    if (!has("Accept"))
        append("Accept:");
    if (!has("Content-Type") && !mime)
        append("Content-Type:");
    // An empty value is sent as such, not taken as "leave it out".
    for (const auto &header : given) {
        if (header.second.isEmpty())
            append(header.first + ';');
        else
            append(header.first + ": " + header.second);
    }
    if (jar) {
        QByteArray line;
        for (const QNetworkCookie &cookie : jar->cookiesForUrl(url)) {
            line += line.isEmpty() ? QByteArrayLiteral("Cookie: ") : QByteArrayLiteral("; ");
            line += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        }
        if (!line.isEmpty())
            append(line);
    }
    set(CURLOPT_HTTPHEADER, headerList);
    return ok;
}

void HttpRequest::Transfer::setMethod()
{
    if (mime) {
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (bodySize > 0 || methodHasBody(method)) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodySize));
        if (device) {
            curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, uploadBufferBytes);
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
            curl_easy_setopt(easy, CURLOPT_READDATA, this);
            curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
            curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
        } else {
            // Leaves with the request's head in one write when it is small.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, smallBody.constData());
        }
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
}

// The system's proxy for the URL, chosen by HttpProxy (no_proxy, this
// machine); an HTTP proxy carries plain requests itself and https through
// CONNECT, never a tunnel for plain http (Squid's default rules refuse those).
void HttpRequest::Transfer::setProxy()
{
    proxy = HttpProxy::forUrl(url);
    if (proxy.type() == QNetworkProxy::NoProxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        return;
    }
    const QByteArray scheme = HttpProxy::isHttp(proxy) ? "http://" : "socks5h://";
    QByteArray host = proxy.hostName().toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    const QByteArray address = scheme + host + ':' + QByteArray::number(proxy.port());
    curl_easy_setopt(easy, CURLOPT_PROXY, address.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 0L);
    if (!proxy.user().isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8().constData());
        // Sent with the first request: the proxy need not ask for them.
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    }
}

void HttpRequest::Transfer::setForm(const HttpForm &form)
{
    mime = curl_mime_init(easy);
    for (const HttpForm::Part &part : form.parts()) {
        curl_mimepart *mimePart = curl_mime_addpart(mime);
        curl_mime_name(mimePart, part.name.constData());
        if (!part.filePath.isEmpty())
            curl_mime_filedata(mimePart, QFile::encodeName(part.filePath).constData());
        else
            curl_mime_data(mimePart, part.value.constData(), size_t(part.value.size()));
        // After the file's data, whose own name it replaces.
        if (!part.fileName.isEmpty() || !part.filePath.isEmpty())
            curl_mime_filename(mimePart, part.fileName.toUtf8().constData());
        if (!part.contentType.isEmpty())
            curl_mime_type(mimePart, part.contentType.constData());
    }
}

void HttpRequest::Transfer::onTimer(int id)
{
    // Each timer is single-shot: stopped before its work, which may start it again.
    if (id == inactivity.timerId()) {
        inactivity.stop();
        onQuiet();
    } else if (id == deadline.timerId()) {
        deadline.stop();
        complete(Error::Deadline,
            QStringLiteral("%1초 안에 끝나지 않아 중단했습니다")
                .arg(transport.deadlineMs / 1000.0));
    } else if (id == pace.timerId()) {
        pace.stop();
        resume();
    } else if (id == progress.timerId()) {
        progress.stop();
        flushProgress();
    }
}

void HttpRequest::Transfer::onQuiet()
{
    // Bytes moved since the timer was set: it waits for the rest.
    const qint64 quiet = lastActivity.elapsed();
    if (quiet < transport.inactivityMs) {
        inactivity.start(int(transport.inactivityMs - quiet), stallTimerType, q);
        return;
    }
    complete(Error::Inactivity,
        QStringLiteral("%1초 동안 오가는 데이터가 없어 중단했습니다")
            .arg(transport.inactivityMs / 1000.0));
}

void HttpRequest::Transfer::resume()
{
    if (!paused || finished || !running)
        return;
    paused = false;
    curl_easy_pause(easy, CURLPAUSE_CONT);
}

size_t HttpRequest::Transfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    const size_t length = size * count;
    t->activity();
    const QByteArray line = QByteArray(data, int(length)).trimmed();
    const int colon = line.indexOf(':');
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 200 OK": the words are split by single spaces.
        const int code = line.indexOf(' ');
        const int phrase = code < 0 ? -1 : line.indexOf(' ', code + 1);
        t->status = line.mid(code + 1, phrase < 0 ? -1 : phrase - code - 1).toInt();
        t->reason = phrase < 0 ? QByteArray() : line.mid(phrase + 1);
        t->headers.clear();
    } else if (!line.isEmpty() && (data[0] == ' ' || data[0] == '\t') && !t->headers.isEmpty()) {
        t->headers.last().second += ' ' + line;
    } else if (colon >= 0) {
        t->headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        if (t->headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0
            && !lengthsAgree(t->headers)) {
            t->refusal = Error::Protocol;
            t->refusalString
                = QStringLiteral("서버의 응답을 읽을 수 없습니다: 길이가 맞지 않습니다");
            return 0;
        }
    }
    return length;
}

size_t HttpRequest::Transfer::onWrite(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    const size_t length = size * count;
    t->activity();
    // Enforced as it arrives: curl checks an announced length only.
    if (t->received + qint64(length) > t->answerBound()) {
        t->refusal = Error::AnswerTooLarge;
        t->refusalString
            = QStringLiteral("응답이 %1바이트를 넘어 받지 않았습니다").arg(t->answerBound());
        return 0;
    }
    t->received += qint64(length);
    if (!t->answerDevice) {
        t->answer.append(data, int(length));
        return length;
    }
    if (t->answerDevice->write(data, qint64(length)) != qint64(length)) {
        t->refusal = Error::BodyRead;
        t->refusalString
            = QStringLiteral("받은 내용을 쓰지 못했습니다: %1").arg(t->answerDevice->errorString());
        return 0;
    }
    return length;
}

size_t HttpRequest::Transfer::onRead(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    if (!t->bodyClock.isValid())
        t->bodyClock.start();
    qint64 block = qMin(qint64(size * count), t->bodySize - t->bodySent);
    if (block <= 0)
        return 0;
    if (t->budget) {
        int waitMs = 0;
        block = t->budget->take(block, waitMs);
        if (block == 0) {
            t->paused = true;
            t->pace.start(waitMs, t->q);
            return CURL_READFUNC_PAUSE;
        }
    }
    if (!t->device) {
        t->refusal = Error::BodyRead;
        t->refusalString = QStringLiteral("보낼 파일이 닫혔습니다");
        return CURL_READFUNC_ABORT;
    }
    const qint64 got = t->device->read(data, block);
    if (got <= 0) {
        t->refusal = Error::BodyRead;
        t->refusalString
            = QStringLiteral("파일을 읽지 못했습니다: %1").arg(t->device->errorString());
        return CURL_READFUNC_ABORT;
    }
    t->bodySent += got;
    t->activity();
    t->emitProgress();
    return size_t(got);
}

// A kept connection that the server closed just as the request went out has
// processed nothing: curl sends the request once more on a new connection,
// as browsers do, its body read again from the start. Such a connection
// fails at once; one that carried the body for longer is not tried again.
int HttpRequest::Transfer::onSeek(void *self, curl_off_t offset, int origin)
{
    auto *t = static_cast<Transfer *>(self);
    if (origin != SEEK_SET
        || (t->bodyClock.isValid() && t->bodyClock.elapsed() > staleConnectionMs))
        return CURL_SEEKFUNC_CANTSEEK;
    if (t->device && !t->device->seek(t->deviceStart + offset))
        return CURL_SEEKFUNC_FAIL;
    t->bodySent = offset;
    return CURL_SEEKFUNC_OK;
}

int HttpRequest::Transfer::onProgress(
    void *self, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t uploadNow)
{
    auto *t = static_cast<Transfer *>(self);
    if (uploadNow != t->uploadedNow || downloadNow != t->downloadedNow)
        t->activity();
    if (downloadNow != t->downloadedNow)
        t->emitProgress();
    t->uploadedNow = uploadNow;
    t->downloadedNow = downloadNow;
    t->answerTotal = downloadTotal > 0 ? qint64(downloadTotal) : -1;
    return 0;
}

// Signals never go out from inside curl's callbacks, where a receiver could
// not stop the request: they follow from the event loop, at most every
// progressIntervalMs (a fast link moves a block thousands of times a
// second), and once more before the end.
void HttpRequest::Transfer::emitProgress()
{
    // A small exchange that nobody watches sets no timer.
    static const QMetaMethod body = QMetaMethod::fromSignal(&HttpRequest::bodyProgress);
    static const QMetaMethod answer = QMetaMethod::fromSignal(&HttpRequest::answerProgress);
    if (progressDue || !(q->isSignalConnected(body) || q->isSignalConnected(answer)))
        return;
    progressDue = true;
    progress.start(progressIntervalMs, q);
}
void HttpRequest::Transfer::flushProgress()
{
    progressDue = false;
    const QPointer<HttpRequest> alive(q);
    if (bodySize > 0)
        emit q->bodyProgress(bodySent);
    if (alive && received > 0)
        emit q->answerProgress(received, answerTotal);
}

void HttpRequest::Transfer::onDone(CURLcode code)
{
    if (refusal != Error::None) {
        complete(refusal, refusalString);
        return;
    }
    long connectCode = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (connectCode >= 300) {
        failByProxy(int(connectCode), reason);
        return;
    }
    if (code != CURLE_OK) {
        Error kind = Error::Connection;
        if (isTlsFailure(code))
            kind = Error::Tls;
        else if (isProtocolFailure(code))
            kind = Error::Protocol;
        else if (code == CURLE_FILESIZE_EXCEEDED)
            kind = Error::AnswerTooLarge;
        else if (code == CURLE_OPERATION_TIMEDOUT)
            kind = Error::Inactivity;
        complete(kind, curlReason(kind, code));
        return;
    }
    long answered = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answered);
    status = int(answered);
    if (answerOfTheProxy()) {
        failByProxy(status, reason);
        return;
    }
    keepCookies();
    complete(Error::None);
}

QString HttpRequest::Transfer::curlReason(Error kind, CURLcode code) const
{
    long osErrno = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    const QString said = curlErrorText(code, osErrno,
        QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(code)).trimmed());
    QString why;
    switch (kind) {
    case Error::Tls:
        why = QStringLiteral("보안 연결에 실패했습니다: %1").arg(said);
        break;
    case Error::Protocol:
        why = QStringLiteral("서버의 응답을 읽을 수 없습니다: %1").arg(said);
        break;
    case Error::AnswerTooLarge:
        why = QStringLiteral("응답이 %1바이트를 넘어 받지 않았습니다").arg(answerBound());
        break;
    default:
        why = QStringLiteral("연결에 실패했습니다: %1").arg(said);
        break;
    }
    if (proxy.type() != QNetworkProxy::NoProxy)
        why += QStringLiteral(" (프록시 %1:%2)").arg(proxy.hostName()).arg(proxy.port());
    return why;
}

// A proxy's 4xx is its refusal (its rules, its want of credentials), which
// no retry changes; its 5xx says it could not reach the server, a connection
// failure like any other.
void HttpRequest::Transfer::failByProxy(int code, const QByteArray &phrase)
{
    const bool refused = code / 100 == 4;
    const QString said
        = QStringLiteral("HTTP %1 %2").arg(code).arg(QString::fromLatin1(phrase)).trimmed();
    // The answer was the proxy's, not the server's.
    status = 0;
    headers.clear();
    answer.clear();
    complete(refused ? Error::Proxy : Error::Connection,
        (refused ? QStringLiteral("프록시가 요청을 거부했습니다 (%1)")
                 : QStringLiteral("프록시가 서버에 연결하지 못했습니다 (%1)"))
            .arg(said));
}

// The proxy's own refusals of a plain request: 407 is the proxy's status
// alone, and a proxy marks the error answers it makes itself (Proxy-Status
// with an error, or Squid's X-Squid-Error), so an origin server's 403 stays
// the server's.
bool HttpRequest::Transfer::answerOfTheProxy() const
{
    if (!HttpProxy::isHttp(proxy) || url.scheme() != QLatin1String("http"))
        return false;
    const auto value = [this](const QByteArray &name) { return q->header(name); };
    return status == 407 || !value("X-Squid-Error").isEmpty()
        || value("Proxy-Status").contains("error=");
}

// The jar is the session: the cookies the server set go with every later
// request that shares it.
void HttpRequest::Transfer::keepCookies()
{
    if (!jar)
        return;
    for (const auto &header : headers) {
        if (header.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            jar->setCookiesFromUrl(QNetworkCookie::parseCookies(header.second), url);
    }
}

void HttpRequest::Transfer::complete(Error why, const QString &text)
{
    if (finished)
        return;
    finished = true;
    error = why;
    errorString = text;
    inactivity.stop();
    deadline.stop();
    pace.stop();
    progress.stop();
    release();
    const QPointer<HttpRequest> alive(q);
    if (progressDue)
        flushProgress();
    if (!alive)
        return;
    if (why == Error::None)
        emit q->answered();
    else
        emit q->failed();
    if (alive)
        emit q->finished();
}

void HttpRequest::Transfer::release()
{
    if (running) {
        running = false;
        CurlMulti::forThisThread().remove(easy);
    }
    if (easy) {
        CurlMulti::forThisThread().giveBack(easy);
        easy = nullptr;
    }
    if (mime) {
        curl_mime_free(mime);
        mime = nullptr;
    }
    if (headerList) {
        curl_slist_free_all(headerList);
        headerList = nullptr;
    }
}
