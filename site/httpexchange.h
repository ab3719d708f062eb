#pragma once

#include "net/httpproxy.h"
#include "net/httptransport.h"
#include "site/httpresponseparser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>

class BandwidthBudget;
class HttpConnectionPool;
class QIODevice;
class QSslSocket;

// One HTTP/1.1 request and its answer, on a connection that stays open in the
// caller's HttpConnectionPool for the next exchange with the same host. Everything happens in the
// caller's thread and event loop: the request's head and a small body leave in one write with
// Nagle's algorithm off, and a streamed body goes out in large blocks as fast as the connection
// takes them, so neither a small exchange nor a big upload waits on another thread. An error status
// (4xx, 5xx) is an answer, not an error, unless a proxy made it (HttpProxy names the proxy).
class HttpExchange : public QObject {
    Q_OBJECT

public:
    enum class Error {
        None,
        Connection, // refused, reset, closed, name not found; a proxy's 5xx
        Tls, // the handshake or the server's certificate failed
        Inactivity, // nothing moved for transport.inactivityMs
        Deadline, // the whole exchange took longer than transport.deadlineMs
        AnswerTooLarge,
        Protocol, // not a valid HTTP answer, or a request that cannot be sent
        BodyRead, // the streamed body could not be read
        Proxy, // the proxy refused the tunnel or the request itself (its 4xx)
        Aborted,
    };

    // A streamed body is read in blocks of this size, and at most this much of
    // it waits in the socket's buffer before the next block is read.
    static constexpr qint64 writeBlockBytes = 256 * 1024;
    static constexpr qint64 queuedBodyBytes = 512 * 1024;
    // How soon a kept connection that the server had closed fails the request.
    static constexpr int staleConnectionMs = 1000;

    // Without a pool the connection is closed after the exchange.
    HttpExchange(
        const HttpTransport &transport, HttpConnectionPool *pool, QObject *parent = nullptr);
    ~HttpExchange() override;

    // Sends a request with a body in memory (none for an empty one).
    void start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
        const QByteArray &body = QByteArray());
    // Sends a request whose body is the next `size` bytes of `body`, read as
    // they are needed. The device must stay open until finished().
    void start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
        QIODevice *body, qint64 size);
    // Caps a streamed body's rate (bytes a second; 0, the default, for none).
    void setBodyRateLimit(qint64 bytesPerSecond);
    // Draws the streamed body's bytes from a budget that other exchanges may
    // share; it must outlive the exchange. Without one the body is not limited.
    void setBodyBudget(BandwidthBudget *budget);
    // Ends the exchange as Aborted; finished() is emitted before this returns.
    void abort();

    bool isFinished() const { return m_finished; }
    Error error() const { return m_error; }
    // In Korean, for logs and the user; "" without an error.
    QString errorString() const { return m_errorString; }
    int status() const { return m_parser ? m_parser->status() : 0; }
    QByteArray header(const QByteArray &name) const;
    HttpHeaders headers() const;
    // The answer's body once the exchange finished without an error.
    QByteArray body() const;
    QUrl url() const { return m_url; }
    // Bytes of the body handed to the connection so far.
    qint64 bodyBytesSent() const { return m_bodySent; }

signals:
    void bodyProgress(qint64 sent);
    // Emitted once, also after an error or abort(); the receiver may delete
    // the exchange.
    void finished();

private:
    void buildHead(const HttpHeaders &headers);
    void connectSocket();
    void sendConnect();
    void onTunnelAnswer();
    void startTls();
    void failByProxy(int status, const QByteArray &reason);
    void attach(QSslSocket *socket);
    void sendHead();
    void writeBody();
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void finishAnswer(bool keepConnection);
    void onSocketError();
    void onDisconnected();
    bool retryOnFreshConnection();
    void activity();
    void complete(Error error, const QString &why = QString());
    void releaseSocket(bool keep);
    QString poolKey() const;
    QSslConfiguration poolTls() const;
    // Through an HTTP proxy: plain requests go to it in absolute form, https
    // ones through a CONNECT tunnel of our own.
    bool viaHttpProxy() const { return HttpProxy::isHttp(m_proxy); }
    bool forwarded() const;
    bool answerOfTheProxy() const;

    HttpTransport m_transport;
    QPointer<HttpConnectionPool> m_pool;
    QSslConfiguration m_tls; // the system's trust and the transport's extra CAs
    QByteArray m_method;
    QUrl m_url;
    QNetworkProxy m_proxy;
    QByteArray m_head;
    QByteArray m_smallBody;
    QByteArray m_block; // the streamed body's block being read
    QPointer<QIODevice> m_device;
    qint64 m_deviceStart = 0;
    qint64 m_bodySize = 0;
    qint64 m_bodySent = 0;
    std::unique_ptr<BandwidthBudget> m_ownBudget;
    QPointer<BandwidthBudget> m_budget;
    QElapsedTimer m_bodyClock;
    QSslSocket *m_socket = nullptr;
    bool m_reused = false;
    bool m_headSent = false;
    bool m_finished = false;
    bool m_started = false;
    std::unique_ptr<HttpResponseParser> m_parser;
    std::unique_ptr<HttpResponseParser> m_tunnel; // the proxy's answer to CONNECT
    QTimer m_inactivity;
    QTimer m_deadline;
    QTimer m_pace;
    Error m_error = Error::None;
    QString m_errorString;
};
