#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class HttpRequest;

// Decides whether a downloaded installer comes from the program's publisher.
// On Linux the installer carries a detached signature at its own address with
// ".sig" appended: the raw signature of the file's SHA-256 digest, made with
// the private key whose public half (PEM) the configuration names as
// publisher key. Without a configured key nothing is trusted.
class SignatureCheck : public QObject {
    Q_OBJECT

public:
    explicit SignatureCheck(QObject *parent = nullptr);
    ~SignatureCheck() override;

    // Checks the file that was downloaded from address; finished() follows
    // once, from the event loop. A check still running is cancelled first.
    void start(const QString &filePath, const QUrl &address);
    // Forgets a running check without a verdict.
    void cancel();

signals:
    void finished(bool trusted);

private:
    HttpRequest *m_request = nullptr; // the signature's fetch, owned
    QString m_filePath;
};
