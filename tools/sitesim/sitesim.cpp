/*
 * Runs one set of answers behind a plain HTTP and a TLS server on 127.0.0.1. A request becomes a
 * Request record, is logged, is matched by path to a scripted answer, then to a handler, then to a
 * 404, and goes out whole or in pieces after an optional wait. Requests run on the servers'
 * threads while callers change the tables, so one mutex guards the tables, the log and the
 * stopping flag. start() binds the ports and launches the listening threads; stop() wakes waiting
 * answers before it joins them.
 */
#include "tools/sitesim/sitesim.h"

#include "tools/sitesim/closinglistener.h"
#include "tools/sitesim/testca.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sitesim {

QByteArray Request::header(const QByteArray &name) const
{
    // Names are compared without regard to case, and the first match wins.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool Request::hasHeader(const QByteArray &name) const
{
    // header() returns a null array for an absent header; one sent with an empty value is empty
    // but not null, so it counts as present.
    return !header(name).isNull();
}

QUrlQuery Request::form() const
{
    QUrlQuery query;
    query.setQuery(QString::fromLatin1(body));
    return query;
}

QString Request::formValue(const QString &key) const
{
    // Compares decoded names and takes the first match. Unlike PhpForm, it leaves "+" as it is:
    // "a=1+2%2B3" gives "1+2+3".
    for (const QByteArray &item : body.split('&')) {
        const int eq = item.indexOf('=');
        const QByteArray name = eq < 0 ? item : item.left(eq);
        if (QByteArray::fromPercentEncoding(name) == key.toUtf8())
            return QString::fromUtf8(
                QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : item.mid(eq + 1)));
    }
    return QString();
}

const Part *Request::part(const QByteArray &name) const
{
    // The pointer leads into this Request's own list, so it must not outlive the Request or a
    // change to its parts.
    for (const Part &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

Answer Answer::text(const QByteArray &body, int status)
{
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}

Answer Answer::json(const QByteArray &body)
{
    Answer a;
    a.contentType = "application/json; charset=UTF-8";
    a.body = body;
    return a;
}

Answer Answer::binary(const QByteArray &body)
{
    Answer a;
    a.contentType = "application/octet-stream";
    a.body = body;
    return a;
}

// The mutex guards stopping, scripted, handlers and log. The ports, the threads and running are
// set by start() and stop() without it, so those two must not run at the same time.
struct Server::Private {
    httplib::Server http;
    httplib::SSLServer https { TestCa::instance().serverCertificate(),
        TestCa::instance().serverKey() };
    std::thread httpThread;
    std::thread httpsThread;
    ClosingListener closing;
    int httpPort = 0;
    int httpsPort = 0;
    bool running = false;

    mutable std::mutex mutex;
    // Notified by stop(); hold() waits on it with the same mutex.
    std::condition_variable stopped;
    bool stopping = false;
    QHash<QByteArray, Answer> scripted;
    QHash<QByteArray, Handler> handlers;
    QList<Request> log;

    void install(httplib::Server &server, bool tls);
    void serve(const httplib::Request &in, httplib::Response &out,
        const httplib::ContentReader *reader, bool tls);
    Answer answerFor(const Request &request);
    // Waits; false when the server is stopping.
    bool hold(int delayMs, bool untilStop);
    void stream(httplib::Response &out, const Answer &answer);
};

namespace {

    Request recordOf(const httplib::Request &in, bool tls)
    {
        Request r;
        r.method = QByteArray::fromStdString(in.method);
        const std::string &target = in.target;
        const auto mark = target.find('?');
        // Without a "?", find() gives npos and substr() takes the whole target. Otherwise the
        // first "?" splits: "/a?b=1?c" gives "/a" and "b=1?c". Escapes stay undecoded in both
        // halves, so table paths must match the raw form.
        r.path = QByteArray::fromStdString(target.substr(0, mark));
        if (mark != std::string::npos)
            r.query = QByteArray::fromStdString(target.substr(mark + 1));
        for (const auto &h : in.headers)
            r.headers.append(
                { QByteArray::fromStdString(h.first), QByteArray::fromStdString(h.second) });
        r.tls = tls;
        return r;
    }

    void readBody(const httplib::Request &in, const httplib::ContentReader &reader, Request &r)
    {
        if (in.is_multipart_form_data()) {
            // The first callback opens a part and the second appends content to the newest one.
            // The reader announces a part before its content, so last() has an entry to append to.
            // Returning true asks for more.
            reader(
                [&r](const httplib::MultipartFormData &file) {
                    r.parts.append({ QByteArray::fromStdString(file.name),
                        QByteArray::fromStdString(file.filename),
                        QByteArray::fromStdString(file.content_type), QByteArray() });
                    return true;
                },
                [&r](const char *data, size_t length) {
                    r.parts.last().content.append(data, int(length));
                    return true;
                });
        } else {
            // The body arrives in pieces of any size, which are joined here.
            reader([&r](const char *data, size_t length) {
                r.body.append(data, int(length));
                return true;
            });
        }
    }

} // namespace

void Server::Private::install(httplib::Server &server, bool tls)
{
    // One pattern takes every path; answerFor() does the routing, so paths can be added or
    // scripted while the server runs.
    const std::string any = ".*";
    // These methods get no content reader, so serve() receives a null one and leaves the body
    // empty.
    auto plain = [this, tls](const httplib::Request &in, httplib::Response &out) {
        serve(in, out, nullptr, tls);
    };
    auto withBody = [this, tls](const httplib::Request &in, httplib::Response &out,
                        const httplib::ContentReader &reader) { serve(in, out, &reader, tls); };
    server.Get(any, plain);
    server.Options(any, plain);
    server.Post(any, withBody);
    server.Put(any, withBody);
    server.Patch(any, withBody);
    server.Delete(any, withBody);
    // Large uploads (pictures, installers) are fine; the default limit is far above them.
    server.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes: with Nagle's algorithm the
    // body would wait for the client's delayed acknowledgement of the headers.
    server.set_tcp_nodelay(true);
    // stop() waits for every kept connection to time out; a client that
    // keeps one open (a browser) would hold it for the 5 s default.
    server.set_keep_alive_timeout(1);
}

void Server::Private::serve(const httplib::Request &in, httplib::Response &out,
    const httplib::ContentReader *reader, bool tls)
{
    Request request = recordOf(in, tls);
    if (reader)
        readBody(in, *reader, request);
    {
        // Logged after the body is complete but before the answer, so a caller can see a request
        // whose answer is still held back.
        std::lock_guard<std::mutex> lock(mutex);
        log.append(request);
    }
    const Answer answer = answerFor(request);
    // Waits without blocking other requests, because hold() releases the mutex while it sleeps. A
    // stop cuts the wait short.
    hold(answer.delayMs, answer.never);
    out.status = answer.status;
    for (const auto &h : answer.headers)
        out.set_header(h.first.toStdString(), h.second.toStdString());
    if (answer.pieceSize > 0)
        stream(out, answer);
    else
        out.set_content(answer.body.toStdString(), answer.contentType.toStdString());
}

void Server::Private::stream(httplib::Response &out, const Answer &answer)
{
    // The provider is called after serve() has returned, when its answer is gone, so the lambda
    // captures its own copies.
    const QByteArray body = answer.body;
    const size_t size = size_t(body.size());
    const size_t piece = size_t(answer.pieceSize);
    const int delayMs = answer.pieceDelayMs;
    auto next = [this, body, size, piece, delayMs](size_t offset, httplib::DataSink &sink) {
        // A body of 10 bytes with pieces of 4 goes out as 4, 4 and 2, with a pause before the
        // second and third. At offset 10 a chunked answer is closed by done().
        if (offset >= size) {
            sink.done();
            return true;
        }
        // No pause comes before the first piece. Returning false when the server stops breaks the
        // answer off midway.
        if (offset > 0 && !hold(delayMs, false))
            return false;
        return sink.write(body.constData() + offset, std::min(piece, size - offset));
    };
    const std::string type = answer.contentType.toStdString();
    // Chunked transfer leaves the client without a total size; the other branch announces it as
    // the content length.
    if (answer.withoutLength)
        out.set_chunked_content_provider(type, next);
    else
        out.set_content_provider(size, type,
            [next](size_t offset, size_t, httplib::DataSink &sink) { return next(offset, sink); });
}

Answer Server::Private::answerFor(const Request &request)
{
    Handler handler;
    {
        // The handler is copied under the lock and called after its release. It may then be slow,
        // or call the server's own methods, which take this non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex);
        const auto fixed = scripted.constFind(request.path);
        if (fixed != scripted.constEnd())
            return *fixed;
        // value() gives an empty Handler for an unknown path, which leads to the 404.
        handler = handlers.value(request.path);
    }
    if (handler)
        return handler(request);
    return Answer::text("not found", 404);
}

bool Server::Private::hold(int delayMs, bool untilStop)
{
    // The condition is tested before sleeping and after each wake-up, so a stop that came earlier
    // returns at once and a spurious wake-up does not end the wait. untilStop overrides delayMs;
    // with neither, this just reports whether the server still runs.
    std::unique_lock<std::mutex> lock(mutex);
    if (untilStop)
        stopped.wait(lock, [this] { return stopping; });
    else if (delayMs > 0)
        stopped.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stopping; });
    return !stopping;
}

Server::Server()
    : d(new Private)
{
    d->install(d->http, false);
    d->install(d->https, true);
}

Server::~Server()
{
    stop();
}

bool Server::start(quint16 httpPort, quint16 httpsPort)
{
    if (d->running)
        return true;
    const char *host = "127.0.0.1";
    // A requested port is used or fails with -1; 0 lets the system choose one, and the chosen
    // number is kept.
    d->httpPort = httpPort ? (d->http.bind_to_port(host, httpPort) ? httpPort : -1)
                           : d->http.bind_to_any_port(host);
    d->httpsPort = httpsPort ? (d->https.bind_to_port(host, httpsPort) ? httpsPort : -1)
                             : d->https.bind_to_any_port(host);
    if (d->httpPort <= 0 || d->httpsPort <= 0 || !d->closing.start())
        return false;
    // Reset before the threads exist, so no request can see the flag of an earlier run.
    d->stopping = false;
    d->httpThread = std::thread([this] { d->http.listen_after_bind(); });
    d->httpsThread = std::thread([this] { d->https.listen_after_bind(); });
    // stop() is ignored by a server that has not begun listening yet; wait for
    // both, so a stop right after start cannot leave a thread listening for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!d->http.is_running() || !d->https.is_running())
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set even if the wait ran out, because the threads exist and stop() must join them:
    // destroying a joinable std::thread ends the program.
    d->running = true;
    return d->http.is_running() && d->https.is_running();
}

void Server::stop()
{
    // Makes a repeated stop harmless, such as the destructor's after an explicit one.
    if (!d->running)
        return;
    {
        // Changing the flag under the lock keeps hold() from missing the notification between its
        // test and its sleep.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    // Must come before the joins: the servers wait for requests in progress, and an answer with
    // "never" set would otherwise hold them for ever.
    d->stopped.notify_all();
    d->http.stop();
    d->https.stop();
    d->httpThread.join();
    d->httpsThread.join();
    d->closing.stop();
    d->running = false;
}

quint16 Server::httpPort() const
{
    return quint16(d->httpPort);
}

quint16 Server::httpsPort() const
{
    return quint16(d->httpsPort);
}

quint16 Server::closingPort() const
{
    return d->closing.port();
}

QString Server::httpBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(httpPort());
}

QString Server::httpsBase() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(httpsPort());
}

QByteArray Server::caCertificatePem()
{
    return TestCa::instance().caPem();
}

void Server::answer(const QByteArray &path, const Answer &answer)
{
    // A scripted answer hides the path's handler until it is removed; a second one for the same
    // path replaces the first.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->scripted.insert(path, answer);
}

void Server::handle(const QByteArray &path, Handler handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->handlers.insert(path, std::move(handler));
}

void Server::unscript(const QByteArray &path)
{
    // The handler was never removed, so the path falls back to it, or to the 404.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->scripted.remove(path);
}

void Server::clearScript()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->scripted.clear();
}

QList<Request> Server::requests() const
{
    // Returns a copy, so the caller can walk the list while new requests are logged.
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log;
}

QList<Request> Server::requests(const QByteArray &path) const
{
    QList<Request> matching;
    // Takes no lock here because requests() does; locking the same std::mutex twice in one thread
    // would be an error. Paths are compared without their query.
    for (const Request &r : requests()) {
        if (r.path == path)
            matching.append(r);
    }
    return matching;
}

void Server::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->log.clear();
}

bool writeSiteConf(const Server &server, const QString &confPath, const QByteArray &extra)
{
    // The certificate goes beside the site.conf, which names it without a folder. The server must
    // have started, since the addresses below carry its ports.
    const QString caPath
        = QFileInfo(confPath).absoluteDir().filePath(QStringLiteral("sitesim-ca.pem"));
    QFile ca(caPath);
    if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || ca.write(Server::caCertificatePem()) < 0)
        return false;
    // Closing flushes the certificate to disk before a site.conf that names it exists.
    ca.close();

    const QByteArray https = server.httpsBase().toLatin1();
    const QByteArray http = server.httpBase().toLatin1();
    QByteArray text;
    text += "[hosts]\n";
    text += "web=" + https + "\n";
    text += "web_page=" + http + "\n";
    text += "www=" + https + "\n";
    text += "image=" + https + "\n";
    text += "download=" + http + "\n";
    text += "resume=" + https + "\n";
    // Uploads go to a tus server the caller names in its extra lines; without
    // one they meet a refusing local port, never the real host's name.
    text += "upload=http://127.0.0.1:1/files\n";
    text += "\n[network]\nca_certificate=sitesim-ca.pem\n";
    // These lines follow "[network]" directly, so they belong to that section until they open
    // another.
    text += extra;
    QFile conf(confPath);
    // Succeeds only if the file took every byte, so a short write counts as a failure.
    return conf.open(QIODevice::WriteOnly | QIODevice::Truncate) && conf.write(text) == text.size();
}

} // namespace sitesim
