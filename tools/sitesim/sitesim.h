#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

// A local stand-in for the site: one HTTP and one HTTPS server on loopback
// (with a certificate of its own test CA), which records every request as it
// arrived and answers each path with a scripted answer, an endpoint handler,
// or 404. Handlers run on the servers' worker threads.
namespace sitesim {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Part {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray content;
};

struct Request {
    QByteArray method;
    QByteArray path; // as sent, still percent-encoded
    QByteArray query; // the raw text after "?", or empty
    HeaderList headers; // as received (the server keeps them sorted by name)
    QByteArray body; // raw body bytes; empty for multipart bodies
    QList<Part> parts; // the parts of a multipart body, in order
    bool tls = false;

    // The first value of a header (names compare case-insensitively), or a null array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The body read as a form; keys and values stay percent-encoded.
    QUrlQuery form() const;
    // The value of a form field, percent-decoded as UTF-8 ("+" stays "+").
    QString formValue(const QString &key) const;
    const Part *part(const QByteArray &name) const;
};

struct Answer {
    int status = 200;
    QByteArray contentType = "text/html; charset=UTF-8";
    HeaderList headers;
    QByteArray body;
    int delayMs = 0; // wait before answering
    bool never = false; // hold the request until the server stops
    // Streamed answers: with pieceSize > 0 the body goes out in pieces of that
    // size, pieceDelayMs apart; withoutLength sends it chunked, with no Content-Length.
    int pieceSize = 0;
    int pieceDelayMs = 0;
    bool withoutLength = false;

    static Answer text(const QByteArray &body, int status = 200);
    static Answer json(const QByteArray &body);
    // A file download: application/octet-stream, which is never sent compressed.
    static Answer binary(const QByteArray &body);
};

using Handler = std::function<Answer(const Request &)>;

class Server {
public:
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(quint16 httpPort = 0, quint16 httpsPort = 0);
    void stop();

    quint16 httpPort() const;
    quint16 httpsPort() const;
    // A port that accepts connections, reads what comes and closes them without an answer.
    quint16 closingPort() const;
    // "http://127.0.0.1:<port>" and "https://127.0.0.1:<port>".
    QString httpBase() const;
    QString httpsBase() const;

    // The PEM text of the CA that signed the https certificate.
    static QByteArray caCertificatePem();

    // A fixed answer for a path, whatever the method; wins over handlers.
    void answer(const QByteArray &path, const Answer &answer);
    // An endpoint: computes the answer of every request for a path.
    void handle(const QByteArray &path, Handler handler);
    // Forgets the scripted answer of a path, so its handler (or 404) serves it again.
    void unscript(const QByteArray &path);
    // Forgets every scripted answer.
    void clearScript();

    QList<Request> requests() const;
    QList<Request> requests(const QByteArray &path) const;
    void clearRequests();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Writes a site.conf that points every host role at the server, with the CA
// beside it. Extra lines (for example "[network]\ntimeout_ms=500") are appended.
bool writeSiteConf(
    const Server &server, const QString &confPath, const QByteArray &extra = QByteArray());

} // namespace sitesim
