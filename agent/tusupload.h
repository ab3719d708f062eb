#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One file sent to a tus 1.0 server (core, creation, termination, and
// creation-with-upload for small files when the server offers it). The file is
// sent from the server's offset in pieces of a few MiB, each read just before
// it goes out; after any interruption the offset is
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
        qint64 bytesPerSecond = 0; // 0: no limit
    };

    TusUpload(QNetworkAccessManager *manager, const Target &target, QObject *parent = nullptr);
    ~TusUpload() override;

    void start();
    // Stops sending; the server keeps what it has.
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
    void progressed(qint64 offset);
    void finished();
    // retry: a network error, a time-out, a 5xx, 409, 423 or 429; the caller
    // starts again later, and the offset is read again first.
    void failed(const QString &reason, bool retry);
    void terminated();

private:
    void create();
    void readOffset();
    void send(qint64 offset);
    void onCreated(QNetworkReply *reply);
    void onOffset(QNetworkReply *reply);
    void onSent(QNetworkReply *reply, qint64 from);
    QNetworkRequest request(const QUrl &url) const;
    QNetworkReply *attach(QNetworkReply *reply);
    void fail(QNetworkReply *reply);
    void pace(qint64 offset);
    QByteArray metadataHeader() const;

    QNetworkAccessManager *m_manager;
    Target m_target;
    QPointer<QNetworkReply> m_reply;
    qint64 m_bytesSent = 0;
    qint64 m_inFlight = 0; // of the current request
    QElapsedTimer m_clock; // since the first byte, for the bandwidth limit
    qint64 m_paced = 0; // bytes sent since m_clock started
    bool m_stopped = false;
};
