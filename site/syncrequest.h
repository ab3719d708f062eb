#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class HttpForm;
class QNetworkAccessManager;

// Blocking exchanges with the site. Each sends one request with the cookies
// of the caller's manager (its jar is the session; the answer's cookies go
// back into it) on a kept connection of the calling thread (HttpRequest),
// waits in a local event loop, so windows keep painting, and returns the
// whole answer body as text. A failed exchange
// (no connection, TLS failure, time-out, error status) returns whatever body
// arrived, normally nothing; callers treat an empty or unreadable answer as failure.
// Besides the inactivity time-out every exchange ends at the configured
// deadline, and an answer larger than the configured bound is refused; both
// count as failed exchanges (nothing is returned) and are logged.

// GET, answer read as UTF-8.
QString syncGet(QNetworkAccessManager *manager, const QUrl &url);
// The same, for answers that are a JSON object: the body is parsed as it
// arrived (empty when it is none).
// deadlineMs > 0 bounds the whole exchange more tightly than the configuration.
QJsonObject syncGetJson(QNetworkAccessManager *manager, const QUrl &url, int deadlineMs = 0);
QJsonObject syncPostFormJson(
    QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query);
// Form POST of the query, fully encoded, in the caller's order; answer read as UTF-8.
QString syncPostForm(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query);
// As syncPostForm, with the answer read as EUC-KR whatever the server declares.
QString syncPostFormEucKr(QNetworkAccessManager *manager, const QUrl &url, const QUrlQuery &query);
// POST of a ready body, sent as its UTF-8 bytes under an EUC-KR form content type.
QString syncPostText(QNetworkAccessManager *manager, const QUrl &url, const QString &body);
// Multipart POST of the form (files read as they are sent).
QString syncPostMultipart(QNetworkAccessManager *manager, const QUrl &url, const HttpForm &form,
    const QString &referer, bool eucKrAnswer);

// Bytes in EUC-KR to text (local 8-bit when the codec is missing).
QString decodeEucKr(const QByteArray &bytes);
// The text's EUC-KR bytes, percent-encoded (lower-case hex) except digits,
// ASCII letters and @ . / - _ : and the backslash.
QString percentEncodeEucKr(const QString &text);
