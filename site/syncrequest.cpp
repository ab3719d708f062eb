#include "site/syncrequest.h"

#include "data/siteconfig.h"
#include "site/sitessl.h"
#include "site/tcplowdelay.h"

#include <QDebug>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QTimer>

namespace {

const QByteArray formUtf8 = QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8");
const QByteArray formEucKr = QByteArrayLiteral("application/x-www-form-urlencoded; charset=EUC-KR");
const QByteArray oldUserAgent = QByteArrayLiteral(
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; WOW64; Trident/4.0; SLCC1)");
const QByteArray newUserAgent
    = QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko");
const QByteArray multipartAccept = QByteArrayLiteral(
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, */*");

enum class Decoding { Utf8, EucKr };

QNetworkRequest siteRequest(
    const QUrl &url, const QByteArray &contentType, const QByteArray &userAgent)
{
    QNetworkRequest request(url);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    applySiteTransport(request);
    enableTcpLowDelay();
    return request;
}

// Ends an exchange that passed one of its bounds, as a failed one.
void refuse(QNetworkReply *reply, bool &refused, const QString &why)
{
    if (refused)
        return;
    refused = true;
    qWarning().noquote() << why << reply->url().toDisplayString(QUrl::RemoveQuery);
    reply->abort();
}

// The inactivity time-out restarts at every byte, so a trickling answer would
// hold the exchange for ever: the whole exchange has a deadline as well. Site
// answers are small; one past the bound is refused rather than buffered.
QByteArray answerBytes(QNetworkReply *reply)
{
    const SiteConfig &config = SiteConfig::current();
    const int deadlineMs = config.exchangeDeadlineMs();
    const qint64 maxBytes = config.maxAnswerBytes();
    bool refused = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
        [reply, &refused, maxBytes](qint64 received, qint64 total) {
            if (qMax(received, total) > maxBytes)
                refuse(reply, refused,
                    QStringLiteral("사이트 응답이 %1바이트를 넘어 받지 않았습니다:").arg(maxBytes));
        });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &refused, deadlineMs] {
        refuse(reply, refused,
            QStringLiteral("사이트 응답이 %1초 안에 끝나지 않아 중단했습니다:")
                .arg(deadlineMs / 1000.0));
    });
    deadline.start(deadlineMs);
    if (!reply->isFinished())
        loop.exec();
    reply->deleteLater();
    // A reply that was aborted (time-out, a bound) is closed and has nothing to read.
    return !refused && reply->isReadable() ? reply->readAll() : QByteArray();
}

QString waitForAnswer(QNetworkReply *reply, Decoding decoding)
{
    const QByteArray bytes = answerBytes(reply);
    return decoding == Decoding::EucKr ? decodeEucKr(bytes) : QString::fromUtf8(bytes);
}

QJsonObject jsonAnswer(QNetworkReply *reply)
{
    return QJsonDocument::fromJson(answerBytes(reply)).object();
}

// The query fully encoded, in the caller's order. A key always carries its "=",
// also when its value is empty or null ("reqbbs="): the site expects the field.
QByteArray formBody(const QUrlQuery &query)
{
    QStringList items;
    const auto pairs = query.queryItems(QUrl::FullyEncoded);
    items.reserve(pairs.size());
    for (const auto &item : pairs)
        items.append(item.first + QLatin1Char('=') + item.second);
    return items.join(QLatin1Char('&')).toUtf8();
}

} // namespace

QString syncGet(QNetworkAccessManager *manager, const QUrl &url)
{
    return waitForAnswer(manager->get(siteRequest(url, formUtf8, oldUserAgent)), Decoding::Utf8);
}

QJsonObject syncGetJson(QNetworkAccessManager *manager, const QUrl &url)
{
    return jsonAnswer(manager->get(siteRequest(url, formUtf8, oldUserAgent)));
}

QJsonObject syncPostFormJson(
    QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    return jsonAnswer(manager->post(siteRequest(url, formUtf8, newUserAgent), formBody(query)));
}

QString syncPostForm(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    return waitForAnswer(
        manager->post(siteRequest(url, formUtf8, newUserAgent), formBody(query)), Decoding::Utf8);
}

QString syncPostFormEucKr(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query)
{
    return waitForAnswer(
        manager->post(siteRequest(url, formUtf8, newUserAgent), formBody(query)), Decoding::EucKr);
}

QString syncPostText(QNetworkAccessManager *manager, const QUrl &url, const QString &body)
{
    return waitForAnswer(
        manager->post(siteRequest(url, formEucKr, oldUserAgent), body.toUtf8()), Decoding::Utf8);
}

QString syncPostMultipart(QNetworkAccessManager *manager, const QUrl &url,
    QHttpMultiPart *multipart, const QString &referer, bool eucKrAnswer)
{
    // The multipart object sets its own content type with the boundary.
    QNetworkRequest request = siteRequest(url, QByteArray(), oldUserAgent);
    request.setRawHeader("Accept", multipartAccept);
    request.setRawHeader("Accept-Language", "ko");
    if (!referer.isEmpty())
        request.setRawHeader("Referer", referer.toLocal8Bit());
    QNetworkReply *reply = manager->post(request, multipart);
    multipart->setParent(reply);
    return waitForAnswer(reply, eucKrAnswer ? Decoding::EucKr : Decoding::Utf8);
}

QString decodeEucKr(const QByteArray &bytes)
{
    if (QTextCodec *codec = QTextCodec::codecForName("EUC-KR"))
        return codec->toUnicode(bytes);
    return QString::fromLocal8Bit(bytes);
}

QString percentEncodeEucKr(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("EUC-KR");
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLocal8Bit();
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const uchar b = uchar(c);
        const bool kept = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')
            || b == '@' || b == '.' || b == '/' || b == '-' || b == '_' || b == ':' || b == '\\';
        if (kept) {
            out += char(b);
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0f];
        }
    }
    return QString::fromLatin1(out);
}
