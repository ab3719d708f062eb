#pragma once

#include "site/httpresponseparser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class BandwidthBudget;
class HttpConnectionPool;
class HttpExchange;

// One file sent to a tus 1.0 server (core, creation, termination, and
// creation-with-upload for small files when the server offers it). The file is
// streamed from the server's offset in one PATCH for the rest of it, read block by
// block as the connection takes it; after any interruption the offset is
// read again with HEAD before more is sent, so no byte the server has is sent
// twice. The upload's address is announced as soon as the server gives it,
// so the caller can store it before a single byte of the file goes out.
class TusUpload : public QObject {
    Q_OBJECT

public:
    struct Target {
        QUrl endpoint; // where uploads are created
        QString uploadUrl; // an upload created earlier, or ""
        QString path;
        qint64 size = 0;
        QList<QPair<QByteArray, QByteArray>> metadata; // sent base64-encoded
        bool creationWithUpload = false;
        BandwidthBudget *budget = nullptr; // shared with the other files; none: no limit
    };

    // The requests go on the pool's kept connections.
    TusUpload(HttpConnectionPool *pool, const Target &target, QObject *parent = nullptr);
    ~TusUpload() override;

    void start();
    // Stops sending at once, also in the middle of a request; the server
    // keeps what it has.
    void stop();
    // Stops sending and deletes the server's upload (termination).
    void terminate();

    QString uploadUrl() const { return m_target.uploadUrl; }
    // Bytes of the file sent on this object's requests, whatever the server kept.
    qint64 bytesSent() const { return m_bytesSent; }

    // Files up to this size go in the creation request when the server allows
    // it. Bigger ones are created first, so their address is known (and
    // stored) before the long transfer starts.
    static constexpr qint64 creationWithUploadLimit = 1024 * 1024;

signals:
    void created(const QString &uploadUrl);
    // The server's offset, or while a body goes out the bytes handed to the connection.
    void progressed(qint64 offset);
    void finished();
    // retry: a network error, a time-out, a 5xx, 409, 423 or 429; the caller
    // starts again later, and the offset is read again first.
    void failed(const QString &reason, bool retry);
    void terminated();

private:
    using Handler = void (TusUpload::*)(const HttpExchange &);

    // Sends one request; a body is the next bodySize bytes of the file from
    // its current position.
    void send(const QByteArray &method, const QUrl &url, HttpHeaders headers, qint64 bodySize,
        Handler done);
    void create();
    void readOffset();
    void patch(qint64 offset);
    void onCreated(const HttpExchange &exchange);
    void onOffset(const HttpExchange &exchange);
    void onPatched(const HttpExchange &exchange);
    void onTerminated(const HttpExchange &exchange);
    void onBodyProgress(qint64 sent);
    void count(qint64 sent);
    bool openAt(qint64 offset);
    void fail(const HttpExchange &exchange);
    QByteArray metadataHeader() const;

    HttpConnectionPool *m_pool;
    Target m_target;
    HttpExchange *m_exchange = nullptr;
    QFile m_file;
    qint64 m_bodyFrom = 0; // the file offset the current body starts at
    qint64 m_inFlight = 0; // body bytes of the current request counted so far
    qint64 m_bytesSent = 0;
    QElapsedTimer m_reported; // since progress was last announced
    bool m_stopped = false;
};
