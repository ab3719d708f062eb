/*
 * Lays the parts end to end as segments, each either bytes in memory or a device, and serves reads
 * by walking them from the current position. Segments stay contiguous because each starts at the
 * running total m_size. All parts must be added before the first open, which appends the closing
 * boundary.
 */
#include "site/multipartbody.h"

#include <QRandomGenerator>

namespace {

QByteArray quoted(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

} // namespace

MultipartBody::MultipartBody(QObject *parent)
    : QIODevice(parent)
{
    // Three 32-bit values fill the 12 bytes exactly, and 12 bytes give 16 Base64 characters
    // without "=" padding, which an unquoted boundary could not carry.
    QByteArray random(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), 3);
    m_boundary = "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding);
}

MultipartBody::~MultipartBody() = default;

void MultipartBody::addPart(const HttpHeaders &headers, const QByteArray &body)
{
    addBytes(partHead(headers) + body + "\r\n");
}

void MultipartBody::addPart(const HttpHeaders &headers, QIODevice *body)
{
    addBytes(partHead(headers));
    Segment segment;
    segment.device.reset(body);
    segment.start = m_size;
    // The length is fixed here: bytes a file gains later are not sent, and one that shrinks makes
    // readData fail.
    segment.length = body->size();
    m_size += segment.length;
    m_segments.push_back(std::move(segment));
    addBytes("\r\n");
}

QByteArray MultipartBody::formData(const QString &name, const QString &fileName)
{
    QByteArray value = "form-data; name=" + quoted(name);
    if (!fileName.isEmpty())
        value += "; filename=" + quoted(fileName);
    return value;
}

QByteArray MultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

bool MultipartBody::open(OpenMode mode)
{
    // The closing boundary is added once, when the body is complete.
    if (mode != ReadOnly)
        return false;
    // Opening again to resend must not append a second closing boundary.
    if (!m_complete)
        addBytes("--" + m_boundary + "--\r\n");
    m_complete = true;
    return QIODevice::open(mode);
}

qint64 MultipartBody::size() const
{
    return m_size;
}

bool MultipartBody::seek(qint64 pos)
{
    return pos >= 0 && pos <= m_size && QIODevice::seek(pos);
}

qint64 MultipartBody::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    qint64 at = pos();
    // With segments 0-100 and 100-500, a read of 50 at position 90 takes 10 bytes from the first
    // and 40 from the second.
    for (const Segment &segment : m_segments) {
        const qint64 end = segment.start + segment.length;
        if (done == maxSize)
            break;
        // Also passes over empty segments, such as a file of no bytes.
        if (at >= end)
            continue;
        const qint64 offset = at - segment.start;
        const qint64 wanted = qMin(maxSize - done, end - at);
        qint64 got = wanted;
        if (segment.device) {
            // The device's own position may be anywhere after a rewind, so it is set before each
            // read.
            if (!segment.device->seek(offset)
                || (got = segment.device->read(data + done, wanted)) != wanted) {
                setErrorString(segment.device->errorString());
                // Bytes already copied are delivered first; a later read meets the failure at its
                // start and returns -1.
                return done > 0 ? done : -1;
            }
        } else {
            memcpy(data + done, segment.bytes.constData() + offset, size_t(wanted));
        }
        done += got;
        at += got;
    }
    return done;
}

qint64 MultipartBody::writeData(const char *, qint64)
{
    return -1;
}

void MultipartBody::addBytes(const QByteArray &bytes)
{
    // Neighbouring bytes share one segment; after a device a new one starts, so the order of the
    // body is kept.
    if (!m_segments.empty() && !m_segments.back().device) {
        m_segments.back().bytes += bytes;
        m_segments.back().length += bytes.size();
    } else {
        Segment segment;
        segment.bytes = bytes;
        segment.start = m_size;
        segment.length = bytes.size();
        m_segments.push_back(std::move(segment));
    }
    m_size += bytes.size();
}

QByteArray MultipartBody::partHead(const HttpHeaders &headers) const
{
    QByteArray head = "--" + m_boundary + "\r\n";
    for (const auto &header : headers)
        head += header.first + ": " + header.second + "\r\n";
    return head + "\r\n";
}
