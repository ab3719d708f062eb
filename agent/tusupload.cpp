#include "agent/tusupload.h"

#include "site/sitessl.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

const QByteArray tusVersion = "1.0.0";
const QByteArray offsetType = "application/offset+octet-stream";
// A file is sent in PATCH requests of at most this many bytes, each read
// into memory just before it goes out: the network layer sends a block it
// holds far faster than it pulls a file through a device, and a file of any
// size costs this much memory and no more.
constexpr qint64 patchPiece = 8 * 1024 * 1024;
// The smallest request a bandwidth limit cuts the file into.
constexpr qint64 minimumPacedChunk = 16 * 1024;

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The server's refusals that a later attempt may overcome: a conflict over the
// offset, a lock held by an earlier request, a request to slow down.
bool worthRetrying(int status)
{
    return status == 0 || status >= 500 || status == 409 || status == 423 || status == 429;
}

// The bytes of the file from offset on, at most length of them; false when
// the file cannot be read that far.
bool readPiece(const QString &path, qint64 offset, qint64 length, QByteArray &piece)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() < offset + length
        || !file.seek(offset))
        return false;
    piece.resize(int(length));
    return file.read(piece.data(), length) == length;
}

qint64 offsetOf(const QNetworkReply *reply, bool &ok)
{
    return reply->rawHeader("Upload-Offset").toLongLong(&ok);
}

} // namespace

TusUpload::TusUpload(QNetworkAccessManager *manager, const Target &target, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_target(target)
{
}

TusUpload::~TusUpload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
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
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TusUpload::terminate()
{
    stop();
    if (m_target.uploadUrl.isEmpty()) {
        emit terminated();
        return;
    }
    QNetworkReply *reply = m_manager->deleteResource(request(QUrl(m_target.uploadUrl)));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        emit terminated();
    });
}

QNetworkRequest TusUpload::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    applySiteTransport(request);
    request.setRawHeader("Tus-Resumable", tusVersion);
    return request;
}

QNetworkReply *TusUpload::attach(QNetworkReply *reply)
{
    m_reply = reply;
    return reply;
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
    QNetworkRequest post = request(m_target.endpoint);
    post.setRawHeader("Upload-Length", QByteArray::number(m_target.size));
    post.setRawHeader("Upload-Metadata", metadataHeader());
    QByteArray body;
    const bool withBody = m_target.creationWithUpload && m_target.bytesPerSecond == 0
        && m_target.size <= creationWithUploadLimit && m_target.size > 0;
    if (withBody) {
        if (!readPiece(m_target.path, 0, m_target.size, body)) {
            emit failed(QStringLiteral("파일을 읽을 수 없습니다"), false);
            return;
        }
        post.setHeader(QNetworkRequest::ContentTypeHeader, offsetType);
        m_inFlight = 0;
    }
    QNetworkReply *reply = attach(m_manager->post(post, body));
    if (withBody) {
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            m_bytesSent += sent - m_inFlight;
            m_inFlight = sent;
            emit progressed(sent);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onCreated(reply); });
}

void TusUpload::onCreated(QNetworkReply *reply)
{
    reply->deleteLater();
    const int status = statusOf(reply);
    const QByteArray location = reply->rawHeader("Location");
    if (status != 201 || location.isEmpty()) {
        fail(reply);
        return;
    }
    m_target.uploadUrl = m_target.endpoint.resolved(QUrl::fromEncoded(location)).toString();
    emit created(m_target.uploadUrl);
    bool ok = false;
    const qint64 offset = offsetOf(reply, ok);
    if (ok && offset == m_target.size) {
        emit progressed(offset);
        emit finished();
        return;
    }
    send(ok ? offset : 0);
}

void TusUpload::readOffset()
{
    QNetworkReply *reply = attach(m_manager->head(request(QUrl(m_target.uploadUrl))));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onOffset(reply); });
}

void TusUpload::onOffset(QNetworkReply *reply)
{
    reply->deleteLater();
    const int status = statusOf(reply);
    if (status == 404 || status == 410) {
        // The server no longer has the upload (expired, or its store was
        // cleared): what it had is gone, so it is sent again from the start.
        m_target.uploadUrl.clear();
        emit created(QString());
        create();
        return;
    }
    bool ok = false;
    const qint64 offset = offsetOf(reply, ok);
    if (status < 200 || status > 299 || !ok || offset < 0 || offset > m_target.size) {
        fail(reply);
        return;
    }
    emit progressed(offset);
    if (offset == m_target.size) {
        emit finished();
        return;
    }
    send(offset);
}

void TusUpload::send(qint64 offset)
{
    if (m_stopped)
        return;
    qint64 length = std::min(m_target.size - offset, patchPiece);
    if (m_target.bytesPerSecond > 0)
        length = std::min(length, std::max(m_target.bytesPerSecond, minimumPacedChunk));
    QByteArray body;
    if (!readPiece(m_target.path, offset, length, body)) {
        emit failed(QStringLiteral("파일을 읽을 수 없습니다"), false);
        return;
    }
    QNetworkRequest patch = request(QUrl(m_target.uploadUrl));
    patch.setRawHeader("Upload-Offset", QByteArray::number(offset));
    patch.setHeader(QNetworkRequest::ContentTypeHeader, offsetType);
    if (!m_clock.isValid())
        m_clock.start();
    m_inFlight = 0;
    QNetworkReply *reply = attach(m_manager->sendCustomRequest(patch, "PATCH", body));
    // Progress is reported per piece: following the network layer's own
    // progress signal costs a wake-up of this thread for every 16 KiB sent.
    connect(
        reply, &QNetworkReply::finished, this, [this, reply, offset] { onSent(reply, offset); });
}

void TusUpload::onSent(QNetworkReply *reply, qint64 from)
{
    reply->deleteLater();
    bool ok = false;
    const qint64 offset = offsetOf(reply, ok);
    if (statusOf(reply) != 204 || !ok || offset <= from || offset > m_target.size) {
        fail(reply);
        return;
    }
    // The progress signal may not have reported the last bytes of the body.
    const qint64 carried = offset - from;
    m_bytesSent += carried - m_inFlight;
    m_paced += carried - m_inFlight;
    m_inFlight = carried;
    emit progressed(offset);
    if (offset == m_target.size)
        emit finished();
    else
        pace(offset);
}

// Waits until the bytes sent so far fit the bandwidth limit, then sends on.
void TusUpload::pace(qint64 offset)
{
    qint64 wait = 0;
    if (m_target.bytesPerSecond > 0)
        wait = std::max<qint64>(0, m_paced * 1000 / m_target.bytesPerSecond - m_clock.elapsed());
    QTimer::singleShot(int(wait), this, [this, offset] { send(offset); });
}

void TusUpload::fail(QNetworkReply *reply)
{
    if (m_stopped)
        return;
    const int status = statusOf(reply);
    if (status == 0) {
        emit failed(QStringLiteral("네트워크 오류: %1").arg(reply->errorString()), true);
        return;
    }
    emit failed(status >= 400 && !worthRetrying(status)
            ? QStringLiteral("서버가 업로드를 거부했습니다 (HTTP %1)").arg(status)
            : QStringLiteral("서버 오류 (HTTP %1)").arg(status),
        worthRetrying(status));
}
