#pragma once

#include "net/httpheaders.h"

#include <QByteArray>
#include <QString>

// Reads one HTTP/1.1 answer from the bytes of a connection as they arrive:
// status line, headers, and a body delimited by Content-Length, by chunks or
// by the end of the connection. Interim 1xx answers are skipped. Every part
// has a bound, so a broken or hostile server fails the exchange instead of
// growing it without end.
class HttpResponseParser {
public:
    static constexpr int maxHeaderBytes = 64 * 1024;
    // What a body in memory may hold at most, whatever the caller allows.
    static constexpr qint64 maxBodyBound = 1024 * 1024 * 1024;

    // headRequest: the answer has no body whatever its headers say.
    // maxBodyBytes: a larger body fails the answer; 0 for maxBodyBound.
    HttpResponseParser(bool headRequest, qint64 maxBodyBytes);

    // Takes the next bytes of the connection. Bytes past the end of the answer
    // are a protocol error (requests are not pipelined).
    void feed(const char *data, qint64 size);
    // The connection ended: completes a body that runs until the end, fails
    // any other unfinished answer.
    void connectionClosed();

    bool isDone() const { return m_state == State::Done; }
    bool hasFailed() const { return m_state == State::Failed; }
    bool bodyTooLarge() const { return m_bodyTooLarge; }
    QString errorString() const { return m_error; }
    // True from the moment the first byte of the answer arrived.
    bool hasStarted() const { return m_started; }

    int status() const { return m_status; }
    // The status line's words after the code ("Forbidden"), as sent.
    QByteArray reasonPhrase() const { return m_reason; }
    const HttpHeaders &headers() const { return m_headers; }
    // The first header of that name, compared without case; "" when absent.
    QByteArray header(const QByteArray &name) const;
    const QByteArray &body() const { return m_body; }
    // Whether the connection may carry another exchange after this answer.
    bool keepAlive() const { return m_keepAlive; }

private:
    enum class State {
        StatusLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Done,
        Failed
    };
    enum class Framing { Length, Chunked, UntilClose };

    QList<QByteArray> allValues(const QByteArray &name) const;

    bool takeLine(const char *&data, qint64 &size, QByteArray &line);
    void parseStatusLine(const QByteArray &line);
    void parseHeaderLine(const QByteArray &line);
    void headersEnded();
    void parseChunkSize(const QByteArray &line);
    void takeBody(const char *&data, qint64 &size, qint64 limit);
    void fail(const QString &why);
    void failTooLarge();

    bool m_headRequest;
    qint64 m_maxBodyBytes;
    State m_state = State::StatusLine;
    Framing m_framing = Framing::UntilClose;
    QByteArray m_line;
    int m_headerBytes = 0;
    int m_status = 0;
    QByteArray m_reason;
    bool m_http10 = false;
    bool m_started = false;
    bool m_keepAlive = true;
    bool m_bodyTooLarge = false;
    qint64 m_remaining = 0;
    HttpHeaders m_headers;
    QByteArray m_body;
    QString m_error;
};
