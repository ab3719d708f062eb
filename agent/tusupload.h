#pragma once

#include "agent/uploadsource.h"
#include "net/httpheaders.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class BandwidthBudget;
class HttpRequest;

// One file sent to a tus 1.0 server (core, creation, termination). The file
// is opened once and checked on the open descriptor before anything goes out
// (see UploadSource); an upload is created without a body, and its address is
// announced before a byte of the file is sent, so the caller stores it first:
// an answer lost on the way then leaves an empty upload on the server, never
// a complete second one. The file is streamed from the server's offset in one
// PATCH for the rest of it, read block by block as the connection takes it;
// after any interruption the offset is read again with HEAD before more is
// sent, so no byte the server has is sent twice. An empty file is complete
// with its creation and gets no PATCH, unless the server can defer the
// length: its upload is then created without one and completed by a PATCH
// that declares it, so a lost creation answer leaves an incomplete upload,
// never a second stored file. Where the server cannot defer it, the empty
// upload's creation is the one request that cannot be repeated: tus 1.0 has
// no way to find an upload whose address was lost. The server is asked
// first whether it answers at all (OPTIONS), the caller notes the creation
// before it goes out (creatingComplete), and a creation that got no answer
// is not sent again: the file fails with that reason, for a person to retry.
class TusUpload : public QObject {
    Q_OBJECT

public:
    struct Target {
        QUrl endpoint; // where uploads are created
        QString uploadUrl; // an upload created earlier, or ""
        QString path;
        qint64 size = 0;
        QString fingerprint; // the registered one, checked on the open file
        QList<QPair<QByteArray, QByteArray>> metadata; // sent base64-encoded
        BandwidthBudget *budget = nullptr; // shared with the other files; none: no limit
        bool canDeferLength = false; // the server has creation-defer-length
        // The file's modification time when uploadUrl was created (0: not
        // known): a file changed since is not sent on to it.
        qint64 modifiedNs = 0;
        // An earlier creation that completes the upload got no answer (see
        // QueuedFile::creationUnanswered): nothing is sent.
        bool creationUnanswered = false;
    };

    // The requests go on the thread's kept connections.
    explicit TusUpload(const Target &target, QObject *parent = nullptr);
    ~TusUpload() override;

    void start();
    // Stops sending at once, also in the middle of a request; the server
    // keeps what it has.
    void stop();
    // Stops sending and deletes the server's upload (termination).
    void terminate();

    QString uploadUrl() const { return m_target.uploadUrl; }
    // The open file's modification time, kept with the upload's address.
    qint64 fileModifiedNs() const { return m_source.modifiedNs(); }
    // Bytes of the file sent on this object's requests, whatever the server kept.
    qint64 bytesSent() const { return m_bytesSent; }

signals:
    // The upload's address, or "" when the one given or created before is
    // dropped (the server no longer has it, or it holds bytes of a changed
    // file). Emitted before any byte of the file goes to that address; a
    // receiver that cannot keep the address calls stop().
    void created(const QString &uploadUrl);
    // The server's offset, or while a body goes out the bytes handed to the connection.
    void progressed(qint64 offset);
    void finished();
    // retry: a network error, a time-out, a 5xx, 409, 423 or 429; the caller
    // starts again later, and the offset is read again first. A refusal,
    // a proxy's refusal, a certificate the connection does not trust, a file
    // that cannot be read or that changed are final. retryAfterMs: the wait a
    // 429 or 503 asked for (Retry-After), -1 for none.
    void failed(const QString &reason, bool retry, int retryAfterMs);
    void terminated();
    // The creation of an empty upload, complete as created, goes out next:
    // the receiver notes it first, or calls stop() when it cannot.
    void creatingComplete();
    // That creation was answered, whatever the answer: it may go again.
    void creationAnswered();

private:
    using Handler = void (TusUpload::*)(const HttpRequest &);

    // Sends one request; a body is the next bodySize bytes of the file from
    // its current position. ownConnection: on a new connection of its own,
    // which the network layer never sends it again on.
    void send(const QByteArray &method, const QUrl &url, HttpHeaders headers, qint64 bodySize,
        Handler done, bool ownConnection = false);
    void create();
    void readOffset();
    void patch(qint64 offset);
    bool defersLength() const { return m_target.size == 0 && m_target.canDeferLength; }
    bool completesAtCreation() const { return m_target.size == 0 && !m_target.canDeferLength; }
    void sendCreation();
    void onReachable(const HttpRequest &exchange);
    void onCreated(const HttpRequest &exchange);
    void onOffset(const HttpRequest &exchange);
    void onPatched(const HttpRequest &exchange);
    void onTerminated(const HttpRequest &exchange);
    void onBodyProgress(qint64 sent);
    void count(qint64 sent);
    void fail(const HttpRequest &exchange);
    QByteArray metadataHeader() const;

    Target m_target;
    HttpRequest *m_request = nullptr;
    UploadSource m_source;
    qint64 m_bodyFrom = 0; // the file offset the current body starts at
    qint64 m_inFlight = 0; // body bytes of the current request counted so far
    qint64 m_bytesSent = 0;
    QElapsedTimer m_reported; // since progress was last announced
    bool m_stopped = false;
};
