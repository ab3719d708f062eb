#pragma once

#include <QDialog>
#include <QUrl>

#include <memory>

class HttpRequest;
class QFile;
class QLabel;
class QProgressBar;
class QPushButton;
class SignatureCheck;

// Downloads a newer full installer into the temporary folder, shows the
// progress, and starts the installer silently ("/AUTO", with elevation) once
// it is complete and signed by the program's publisher. The file is written
// as the bytes arrive. On failure it tells why (a proxy's refusal with the
// proxy's own words) and offers Close and Try again. exec() gives 1 once the installer was
// started, 0 when the user closed the dialog.
class InstallDownloadDialog : public QDialog {
    Q_OBJECT

public:
    InstallDownloadDialog(
        const QUrl &address, const QString &versionText, QWidget *parent = nullptr);
    ~InstallDownloadDialog() override;

    // The download was good but the installer could not be started; the
    // dialog said so, and the running version goes on.
    bool installerNotStarted() const { return m_installerNotStarted; }

private slots:
    void startDownload();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onDownloadFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class State { Idle, Downloading, Launching, Failed };

    void buildWindow();
    QWidget *buildButtonRow();
    void showStart();
    void dropTransfer();
    void onSignatureChecked(bool trusted);
    void showFailure(const QString &message);
    static QString transferFailure(const HttpRequest &request);
    void launchInstaller();

    static QString targetPathFor(const QUrl &address);

    const QUrl m_address;
    const QString m_versionText;
    const QString m_targetPath;
    State m_state = State::Idle;
    bool m_installerNotStarted = false;
    std::unique_ptr<QFile> m_file;
    // After the file it writes into, so it goes first.
    std::unique_ptr<HttpRequest> m_request;
    SignatureCheck *m_signatureCheck = nullptr;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_statusLabel = nullptr;
    QWidget *m_buttonRow = nullptr;
};
