/*
 * Runs an HTTP exchange to its end inside a local event loop and turns the answer's bytes into
 * text or JSON. The public functions differ in headers, body and decoding; their requests all pass
 * through exchangeBytes(), which takes its limits from siteTransport() and the cookies from the
 * manager's jar. A failed exchange comes back as an empty string or object, just like an empty
 * answer. Because events are handled during the wait, other code of the program can run before a
 * call returns.
 */
#include "site/syncrequest.h"

#include "net/httpform.h"
#include "net/httprequest.h"
#include "site/sitelog.h"
#include "site/sitessl.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTextCodec>

#include <algorithm>

namespace {

const QByteArray formUtf8 = QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8");
const QByteArray formEucKr = QByteArrayLiteral("application/x-www-form-urlencoded; charset=EUC-KR");
// Sent with GETs, text posts and multipart posts; form posts send newUserAgent.
const QByteArray oldUserAgent = QByteArrayLiteral(
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; WOW64; Trident/4.0; SLCC1)");
const QByteArray newUserAgent
    = QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko");
const QByteArray multipartAccept = QByteArrayLiteral(
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, */*");

// Never answered from a cache on the way.
HttpHeaders siteHeaders(const QByteArray &contentType, const QByteArray &userAgent)
{
    HttpHeaders headers { { "Cache-Control", "no-cache" }, { "Pragma", "no-cache" } };
    // The multipart post passes an empty type, since a multipart Content-Type must name the
    // boundary, which is not known here.
    if (!contentType.isEmpty())
        headers.append({ "Content-Type", contentType });
    headers.append({ "User-Agent", userAgent });
    return headers;
}

// Whatever the answer's status, its body is returned; an exchange that
// failed (connection, TLS, time-out, a bound) gives nothing and is logged.
// A deadline of the caller's, when given, shortens the configured one.
QByteArray exchangeBytes(QNetworkAccessManager *manager, const QByteArray &method, const QUrl &url,
    const HttpHeaders &headers, const QByteArray &body, const HttpForm *form = nullptr,
    int deadlineMs = 0)
{
    HttpTransport transport = siteTransport();
    // The shorter deadline wins: 30000 configured and 5000 given makes 5000. A configured value of
    // 0 would win every comparison, so in that case the given one is taken as it is.
    if (deadlineMs > 0) {
        transport.deadlineMs
            = transport.deadlineMs > 0 ? std::min(transport.deadlineMs, deadlineMs) : deadlineMs;
        transport.inactivityMs = std::min(transport.inactivityMs, deadlineMs);
    }
    HttpRequest request(transport);
    // The manager's cookie jar is the session: the cookies the site set go
    // with every later exchange and are handed to the embedded browser from there.
    request.setCookieJar(manager->cookieJar());
    QEventLoop loop;
    QObject::connect(&request, &HttpRequest::finished, &loop, &QEventLoop::quit);
    if (form)
        request.start(url, headers, *form);
    else
        request.start(method, url, headers, body);
    // A request may finish inside start(). Its signal then reaches a loop that is not running yet,
    // where quit() has no effect, and exec() would wait for ever.
    if (!request.isFinished())
        loop.exec();

    if (request.error() == HttpRequest::Error::None)
        return request.body();
    // The log gets the address without its query, and toDisplayString() leaves out a password as
    // well.
    const QString where = url.toDisplayString(QUrl::RemoveQuery);
    switch (request.error()) {
    case HttpRequest::Error::AnswerTooLarge:
        qCWarning(lcSite).noquote()
            << QStringLiteral("사이트 응답이 %1바이트를 넘어 받지 않았습니다:")
                   .arg(transport.maxAnswerBytes)
            << where;
        break;
    // The limit is in milliseconds; dividing by 1000.0 keeps the fraction, so 2500 is reported as
    // 2.5 seconds.
    case HttpRequest::Error::Deadline:
        qCWarning(lcSite).noquote()
            << QStringLiteral("사이트 응답이 %1초 안에 끝나지 않아 중단했습니다:")
                   .arg(transport.deadlineMs / 1000.0)
            << where;
        break;
    default:
        qCWarning(lcSite).noquote()
            << QStringLiteral("사이트와 주고받지 못했습니다 (%1):").arg(request.errorString())
            << where;
        break;
    }
    return QByteArray();
}

// The query fully encoded, in the caller's order. A key always carries its "=",
// also when its value is empty or null ("reqbbs="): the site expects the field.
QByteArray formBody(const QUrlQuery &query)
{
    // The pairs (a, 1) and (b, empty) become "a=1&b=".
    QStringList items;
    const auto pairs = query.queryItems(QUrl::FullyEncoded);
    items.reserve(pairs.size());
    for (const auto &item : pairs)
        items.append(item.first + QLatin1Char('=') + item.second);
    return items.join(QLatin1Char('&')).toUtf8();
}

QByteArray postForm(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    // The same for every form (and every GET below): made once.
    static const HttpHeaders headers = siteHeaders(formUtf8, newUserAgent);
    return exchangeBytes(manager, "POST", url, headers, formBody(query));
}

// With deadlineMs at 0 the configured limits stand; syncGetJson() is the one caller that passes
// its own value.
QByteArray get(QNetworkAccessManager *manager, const QUrl &url, int deadlineMs = 0)
{
    static const HttpHeaders headers = siteHeaders(formUtf8, oldUserAgent);
    return exchangeBytes(manager, "GET", url, headers, QByteArray(), nullptr, deadlineMs);
}

} // namespace

QString syncGet(QNetworkAccessManager *manager, const QUrl &url)
{
    return QString::fromUtf8(get(manager, url));
}

QJsonObject syncGetJson(QNetworkAccessManager *manager, const QUrl &url, int deadlineMs)
{
    // A body that is empty or not valid JSON gives a null document, and object() turns that, or a
    // JSON array, into an empty object. The caller therefore sees no parse error.
    return QJsonDocument::fromJson(get(manager, url, deadlineMs)).object();
}

QJsonObject syncPostFormJson(
    QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    return QJsonDocument::fromJson(postForm(manager, url, query)).object();
}

QString syncPostForm(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    return QString::fromUtf8(postForm(manager, url, query));
}

QString syncPostFormEucKr(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    return decodeEucKr(postForm(manager, url, query));
}

// The body goes out as given, without any encoding. Text that went through percentEncodeEucKr() is
// plain ASCII, so its UTF-8 bytes also fit the EUC-KR content type.
QString syncPostText(QNetworkAccessManager *manager, const QUrl &url, const QString &body)
{
    return QString::fromUtf8(
        exchangeBytes(manager, "POST", url, siteHeaders(formEucKr, oldUserAgent), body.toUtf8()));
}

QString syncPostMultipart(QNetworkAccessManager *manager, const QUrl &url, const HttpForm &form,
    const QString &referer, bool eucKrAnswer)
{
    HttpHeaders headers = siteHeaders(QByteArray(), oldUserAgent);
    headers.append({ "Accept", multipartAccept });
    headers.append({ "Accept-Language", QByteArrayLiteral("ko") });
    if (!referer.isEmpty())
        headers.append({ "Referer", referer.toLocal8Bit() });
    // The body is empty because exchangeBytes() sends the form instead when it gets one. A pointer
    // to the caller's form is enough, as the call blocks until the exchange is over.
    const QByteArray answer = exchangeBytes(manager, "POST", url, headers, QByteArray(), &form);
    return eucKrAnswer ? decodeEucKr(answer) : QString::fromUtf8(answer);
}

QString decodeEucKr(const QByteArray &bytes)
{
    // The codec belongs to Qt and must not be deleted.
    if (QTextCodec *codec = QTextCodec::codecForName("EUC-KR"))
        return codec->toUnicode(bytes);
    return QString::fromLocal8Bit(bytes);
}

// Meant for single values, not for a whole query: "=", "&" and "%" are encoded too, so a second
// pass would turn "%b0" into "%25b0".
QString percentEncodeEucKr(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("EUC-KR");
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLocal8Bit();
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    // An input byte takes at most three characters, "%xx", so the buffer does not grow in the
    // loop.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xB0 is negative, and shifting it would give an
        // index in front of the hex table.
        const uchar b = uchar(c);
        // The test looks at single bytes. Both bytes of a two-byte EUC-KR character lie above
        // 0xA0, so neither half can pass for an ASCII letter.
        const bool kept = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')
            || b == '@' || b == '.' || b == '/' || b == '-' || b == '_' || b == ':' || b == '\\';
        if (kept) {
            out += char(b);
        } else {
            // The high half comes first: a space (0x20) becomes "%20", and the syllable 가 (0xB0
            // 0xA1) becomes "%b0%a1".
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0f];
        }
    }
    return QString::fromLatin1(out);
}
