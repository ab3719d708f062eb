#include "site/httpresponseparser.h"

namespace {

// A chunk size line is a hexadecimal number, perhaps with extensions after ";".
constexpr int maxChunkSizeDigits = 15;
// Far beyond any body bound; keeps the number inside a qint64.
constexpr int maxLengthDigits = 18;
// A reason phrase is shown to the user; a line's bound is far too long for that.
constexpr int maxReasonBytes = 200;

bool isHexDigits(const QByteArray &digits)
{
    if (digits.isEmpty())
        return false;
    for (const char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool isDecimalDigits(const QByteArray &digits)
{
    if (digits.isEmpty())
        return false;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

HttpResponseParser::HttpResponseParser(bool headRequest, qint64 maxBodyBytes)
    : m_headRequest(headRequest)
    , m_maxBodyBytes(maxBodyBytes > 0 ? qMin(maxBodyBytes, maxBodyBound) : maxBodyBound)
{
}

QByteArray HttpResponseParser::header(const QByteArray &name) const
{
    for (const auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

// Every value of a header that may be sent as a list, split at its commas and
// across repeated lines, in order.
QList<QByteArray> HttpResponseParser::allValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &value : header.second.split(','))
            values.append(value.trimmed());
    }
    return values;
}

void HttpResponseParser::feed(const char *data, qint64 size)
{
    if (size > 0)
        m_started = true;
    QByteArray line;
    while (size > 0 && m_state != State::Done && m_state != State::Failed) {
        switch (m_state) {
        case State::StatusLine:
            if (takeLine(data, size, line))
                parseStatusLine(line);
            break;
        case State::Headers:
            if (takeLine(data, size, line))
                parseHeaderLine(line);
            break;
        case State::Body:
            takeBody(data, size, m_framing == Framing::Length ? m_remaining : size);
            if (m_framing == Framing::Length && m_remaining == 0 && m_state == State::Body)
                m_state = State::Done;
            break;
        case State::ChunkSize:
            if (takeLine(data, size, line))
                parseChunkSize(line);
            break;
        case State::ChunkData:
            takeBody(data, size, m_remaining);
            if (m_remaining == 0 && m_state == State::ChunkData)
                m_state = State::ChunkEnd;
            break;
        case State::ChunkEnd:
            if (takeLine(data, size, line)) {
                if (line.isEmpty())
                    m_state = State::ChunkSize;
                else
                    fail(QStringLiteral("조각 뒤에 줄바꿈이 없습니다"));
            }
            break;
        case State::Trailers:
            if (takeLine(data, size, line) && line.isEmpty())
                m_state = State::Done;
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    }
    if (size > 0 && m_state == State::Done)
        fail(QStringLiteral("응답이 끝난 뒤에 데이터가 더 왔습니다"));
}

void HttpResponseParser::connectionClosed()
{
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        m_state = State::Done;
        m_keepAlive = false;
    } else if (m_state != State::Done && m_state != State::Failed) {
        fail(m_started ? QStringLiteral("응답이 끝나기 전에 연결이 끊겼습니다")
                       : QStringLiteral("서버가 응답 없이 연결을 끊었습니다"));
    }
}

// A line up to CRLF (a bare LF is accepted too); false while it is incomplete.
bool HttpResponseParser::takeLine(const char *&data, qint64 &size, QByteArray &line)
{
    const char *end = static_cast<const char *>(memchr(data, '\n', size_t(size)));
    const qint64 taken = end ? end - data + 1 : size;
    m_headerBytes += int(qMin<qint64>(taken, maxHeaderBytes + 1));
    if (m_headerBytes > maxHeaderBytes) {
        fail(QStringLiteral("응답 머리말이 %1바이트를 넘습니다").arg(maxHeaderBytes));
        return false;
    }
    m_line.append(data, int(taken));
    data += taken;
    size -= taken;
    if (!end)
        return false;
    m_line.chop(m_line.endsWith("\r\n") ? 2 : 1);
    line = m_line;
    m_line.clear();
    // Headers and trailers are bounded as a whole, the lines around chunks each.
    if (m_state == State::ChunkSize || m_state == State::ChunkEnd)
        m_headerBytes = 0;
    return true;
}

void HttpResponseParser::parseStatusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = line.split(' ');
    bool ok = false;
    const int status = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
    if (!line.startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
        fail(QStringLiteral("HTTP 응답이 아닙니다"));
        return;
    }
    m_status = status;
    m_reason.clear();
    // Shown to the user: printable ASCII only.
    for (const char c :
        line.mid(parts.at(0).size() + parts.at(1).size() + 2).left(maxReasonBytes)) {
        if (c >= 0x20 && c < 0x7f)
            m_reason += c;
    }
    m_http10 = line.startsWith("HTTP/1.0");
    m_keepAlive = !m_http10;
    m_headers.clear();
    m_state = State::Headers;
}

void HttpResponseParser::parseHeaderLine(const QByteArray &line)
{
    if (line.isEmpty()) {
        headersEnded();
        return;
    }
    if (line.at(0) == ' ' || line.at(0) == '\t') {
        // An obsolete folded line continues the previous header.
        if (m_headers.isEmpty()) {
            fail(QStringLiteral("응답 머리말이 잘못되었습니다"));
            return;
        }
        m_headers.last().second += ' ' + line.trimmed();
        return;
    }
    const int colon = line.indexOf(':');
    if (colon <= 0) {
        fail(QStringLiteral("응답 머리말이 잘못되었습니다"));
        return;
    }
    m_headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
}

void HttpResponseParser::headersEnded()
{
    if (m_status < 200) {
        // An interim answer (100 Continue); the real one follows.
        m_state = State::StatusLine;
        return;
    }
    m_headerBytes = 0;
    const QByteArray connection = header("Connection").toLower();
    if (connection.contains("close"))
        m_keepAlive = false;
    else if (m_http10 && connection.contains("keep-alive"))
        m_keepAlive = true;

    if (m_headRequest || m_status == 204 || m_status == 304) {
        m_state = State::Done;
        return;
    }
    const QList<QByteArray> codings = allValues("Transfer-Encoding");
    const QList<QByteArray> lengths = allValues("Content-Length");
    if (!codings.isEmpty()) {
        // Only a body whose last coding is chunked has an end of its own, and
        // no other coding is asked for, so chunked alone is read. A length
        // beside it is the mark of a smuggled answer.
        if (codings.size() != 1 || codings.first().toLower() != "chunked" || !lengths.isEmpty()) {
            fail(QStringLiteral("응답의 전송 인코딩을 읽을 수 없습니다"));
            return;
        }
        m_framing = Framing::Chunked;
        m_state = State::ChunkSize;
        return;
    }
    if (!lengths.isEmpty()) {
        // Two different lengths leave the answer's end in doubt: refused, never
        // one of them chosen.
        const QByteArray length = lengths.first();
        bool ok = isDecimalDigits(length) && length.size() <= maxLengthDigits;
        for (const QByteArray &other : lengths)
            ok = ok && other == length;
        m_remaining = ok ? length.toLongLong(&ok) : -1;
        if (!ok || m_remaining < 0) {
            fail(QStringLiteral("응답 길이가 잘못되었습니다"));
            return;
        }
        if (m_remaining > m_maxBodyBytes) {
            failTooLarge();
            return;
        }
        m_framing = Framing::Length;
        m_state = m_remaining == 0 ? State::Done : State::Body;
        return;
    }
    m_framing = Framing::UntilClose;
    m_keepAlive = false;
    m_state = State::Body;
}

void HttpResponseParser::parseChunkSize(const QByteArray &line)
{
    const int extension = line.indexOf(';');
    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    bool ok = isHexDigits(digits) && digits.size() <= maxChunkSizeDigits;
    const qint64 size = ok ? digits.toLongLong(&ok, 16) : -1;
    if (!ok || size < 0) {
        fail(QStringLiteral("조각 길이가 잘못되었습니다"));
        return;
    }
    m_remaining = size;
    m_state = size == 0 ? State::Trailers : State::ChunkData;
}

void HttpResponseParser::takeBody(const char *&data, qint64 &size, qint64 limit)
{
    const qint64 taken = qMin(size, limit);
    if (m_body.size() + taken > m_maxBodyBytes) {
        failTooLarge();
        return;
    }
    m_body.append(data, int(taken));
    data += taken;
    size -= taken;
    if (m_framing != Framing::UntilClose)
        m_remaining -= taken;
}

void HttpResponseParser::fail(const QString &why)
{
    m_state = State::Failed;
    m_keepAlive = false;
    m_error = why;
}

void HttpResponseParser::failTooLarge()
{
    m_bodyTooLarge = true;
    fail(QStringLiteral("응답이 %1바이트를 넘습니다").arg(m_maxBodyBytes));
}
