#pragma once

#include "net/httpheaders.h"
#include "net/httptransport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class BandwidthBudget;
class HttpForm;
class QIODevice;
class QNetworkCookieJar;

// One HTTP request and its answer on libcurl, in the caller's thread and
// event loop (one multi handle per thread, see CurlMulti). Connections, TLS
// sessions and name look-ups are shared by the thread's requests, so the next
// exchange with a host goes on the connection the last one left open (at most
// four a host). Nagle's algorithm is off, nothing compressed is asked for,
// no redirect is followed unless asked for, and a body never waits for
// "100 Continue".
//
// The proxy is the system's for the URL's scheme (HttpProxy): plain http://
// goes to it as an ordinary proxied request, https:// through CONNECT, both
// with the credentials of the proxy's address. An error status (4xx, 5xx) is
// an answer, not a failure, unless a proxy made it.
class HttpRequest : public QObject {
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

    explicit HttpRequest(const HttpTransport &transport, QObject *parent = nullptr);
    ~HttpRequest() override;

    // The session: its cookies for the URL go with the request, and the
    // answer's Set-Cookie lines are stored back into it. It must outlive the
    // request; without one no cookie is sent or kept.
    void setCookieJar(QNetworkCookieJar *jar);
    // Draws a streamed body's bytes from a budget that other requests may
    // share; it must outlive the request. Without one the body is not limited.
    void setBodyBudget(BandwidthBudget *budget);
    // Caps a streamed body's rate (bytes a second; 0 for none) by a budget of
    // the request's own.
    void setBodyRateLimit(qint64 bytesPerSecond);
    // The answer's body is written to the device as it arrives instead of
    // being kept (a download); the transport's bound still applies. The device
    // must be open for writing and outlive the request.
    void setAnswerDevice(QIODevice *device);
    // Follows up to five redirects to addresses no less safe (never from
    // https to http), for a download that a host may send to a mirror; the
    // answer is then the last one's. Without it a redirect is the answer.
    void setRedirectsFollowed(bool followed);

    // Sends a request with a body in memory (none for an empty one).
    void start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
        const QByteArray &body = QByteArray());
    // Sends a request whose body is the next `size` bytes of `body` from its
    // current position, read as the connection takes them. The device must
    // stay open until finished().
    void start(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
        QIODevice *body, qint64 size);
    // POSTs a multipart/form-data body.
    void start(const QUrl &url, const HttpHeaders &headers, const HttpForm &form);
    // Ends the request as Aborted; finished() is emitted before this returns.
    void abort();

    bool isFinished() const;
    Error error() const;
    // In Korean, for logs and the user; "" without an error.
    QString errorString() const;
    int status() const;
    // The answer's header (the last of that name), "" when it has none.
    QByteArray header(const QByteArray &name) const;
    HttpHeaders headers() const;
    // The answer's body once the request finished without an error (and
    // without an answer device).
    QByteArray body() const;
    QUrl url() const;
    // Bytes of the body handed to the connection so far.
    qint64 bodyBytesSent() const;

signals:
    void bodyProgress(qint64 sent);
    // Bytes of the answer's body so far, of total (-1 when not announced).
    void answerProgress(qint64 received, qint64 total);
    // The request ended with an answer (any status)...
    void answered();
    // ...or without one (error() tells why).
    void failed();
    // After either, once; the receiver may delete the request.
    void finished();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Transfer;
    std::unique_ptr<Transfer> d;
};
