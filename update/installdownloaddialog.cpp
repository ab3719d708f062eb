#include "update/installdownloaddialog.h"

#include "base/utilities.h"
#include "net/httprequest.h"
#include "resources/paxendoresources.h"
#include "update/installerrequest.h"
#include "update/privatefile.h"
#include "update/signaturecheck.h"
#include "update/updatecard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString styleSheetPath = QStringLiteral(":/qss/installdownloaddialog.qss");
const QString defaultFileName = QStringLiteral("paxendo_sm_setup.exe");
constexpr int launchDelayMs = 700;
// Far above any installer of ours; a larger answer is not one and is refused
// while it arrives.
constexpr qint64 maxInstallerBytes = 1024LL * 1024 * 1024;
const QString unwritableText
    = QStringLiteral("임시 폴더에 설치 파일을 저장할 수 없습니다.\n다시 시도해 주세요.");
const QString transferErrorText = QStringLiteral(
    "설치 파일을 내려받지 못했습니다.\n네트워크 상태를 확인한 뒤 다시 시도해 주세요.");

QString startMessage(const QString &versionText)
{
    if (versionText.isEmpty())
        return QStringLiteral(
            "최신 설치 파일을 다운로드하고 있습니다.\n완료되면 설치가 자동으로 시작됩니다.");
    return QStringLiteral(
        "최신 설치 버전(%1)을 다운로드하고 있습니다.\n완료되면 설치가 자동으로 시작됩니다.")
        .arg(versionText);
}

QLabel *addLabel(QVBoxLayout *layout, const char *objectName)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    layout->addWidget(label);
    return label;
}

} // namespace

InstallDownloadDialog::InstallDownloadDialog(
    const QUrl &address, const QString &versionText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_address(address)
    , m_versionText(versionText)
    , m_targetPath(targetPathFor(address))
    , m_signatureCheck(new SignatureCheck(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    buildWindow();
    connect(m_signatureCheck, &SignatureCheck::finished, this,
        &InstallDownloadDialog::onSignatureChecked);
    QTimer::singleShot(0, this, &InstallDownloadDialog::startDownload);
}

InstallDownloadDialog::~InstallDownloadDialog()
{
    // A partly written file stays where it is; the next download truncates it.
    dropTransfer();
}

QString InstallDownloadDialog::targetPathFor(const QUrl &address)
{
    QString name = QFileInfo(address.path(QUrl::FullyDecoded)).fileName();
    if (name.isEmpty())
        name = defaultFileName;
    return QDir(QDir::tempPath()).filePath(name);
}

void InstallDownloadDialog::buildWindow()
{
    initPaxendoResources();
    QString styleSheet;
    appendStyleSheet(styleSheet, styleSheetPath);
    setStyleSheet(styleSheet);

    QFrame *card = addUpdateCard(this, 420);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(34, 32, 34, 30);
    layout->setSpacing(0);
    m_titleLabel = addLabel(layout, "titleLabel");
    layout->addSpacing(12);
    m_messageLabel = addLabel(layout, "messageLabel");
    m_messageLabel->setWordWrap(true);
    layout->addSpacing(22);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setFixedHeight(10);
    m_progressBar->setTextVisible(false);
    layout->addWidget(m_progressBar);
    layout->addSpacing(10);
    m_statusLabel = addLabel(layout, "statusLabel");
    m_buttonRow = buildButtonRow();
    layout->addWidget(m_buttonRow);
    showStart();
}

// The look of a starting download, at creation and on Try again: a retry must
// not go on showing the failure's message while it downloads.
void InstallDownloadDialog::showStart()
{
    m_buttonRow->hide();
    m_titleLabel->setText(QStringLiteral("프로그램 업데이트"));
    m_messageLabel->setText(startMessage(m_versionText));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_statusLabel->setText(QStringLiteral("서버에 연결하는 중..."));
}

QWidget *InstallDownloadDialog::buildButtonRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("buttonRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(8);
    layout->addStretch();
    auto *closeButton = new QPushButton(QStringLiteral("닫기"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumSize(104, 36);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeButton);
    auto *retryButton = new QPushButton(QStringLiteral("다시 시도"));
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->setMinimumSize(104, 36);
    connect(retryButton, &QPushButton::clicked, this, &InstallDownloadDialog::startDownload);
    layout->addWidget(retryButton);
    return row;
}

void InstallDownloadDialog::dropTransfer()
{
    m_signatureCheck->cancel();
    // Ended without a word: a running request is deleted before its file.
    m_request.reset();
    m_file.reset();
}

void InstallDownloadDialog::startDownload()
{
    dropTransfer();
    m_file = std::make_unique<QFile>();
    // Unbuffered: each piece is on disk as soon as it has arrived.
    if (!openPrivateFile(*m_file, m_targetPath)) {
        m_file.reset();
        showFailure(unwritableText);
        return;
    }
    m_state = State::Downloading;
    showStart();

    m_request = std::make_unique<HttpRequest>(installerTransport(maxInstallerBytes));
    // Written as it arrives (the file is unbuffered), never held in memory.
    m_request->setAnswerDevice(m_file.get());
    connect(m_request.get(), &HttpRequest::answerProgress, this,
        &InstallDownloadDialog::onDownloadProgress);
    connect(
        m_request.get(), &HttpRequest::finished, this, &InstallDownloadDialog::onDownloadFinished);
    startInstallerRequest(*m_request, m_address);
}

void InstallDownloadDialog::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    const QString received = formatByteSize(quint64(qMax<qint64>(bytesReceived, 0)));
    if (bytesTotal <= 0) {
        m_progressBar->setRange(0, 0);
        m_statusLabel->setText(QStringLiteral("%1 다운로드 중...").arg(received));
        return;
    }
    const qint64 percent = bytesReceived * 100 / bytesTotal;
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(int(percent));
    m_statusLabel->setText(
        QStringLiteral("%1 / %2  (%3%)")
            .arg(received, formatByteSize(quint64(bytesTotal)), QString::number(percent)));
}

void InstallDownloadDialog::onDownloadFinished()
{
    if (!m_request)
        return;
    // Deleted once its signal is over.
    HttpRequest *request = m_request.release();
    request->deleteLater();
    const bool written = m_file->flush();
    m_file.reset();

    if (!installerReceived(*request)) {
        logInstallerFailure(*request, QStringLiteral("설치 파일을"));
        QFile::remove(m_targetPath);
        showFailure(transferFailure(*request));
        return;
    }
    // A short write (full disk) leaves a file that cannot pass the signature check.
    if (!written || QFileInfo(m_targetPath).size() <= 0) {
        onSignatureChecked(false);
        return;
    }
    // Still busy for the user while the signature arrives.
    m_signatureCheck->start(m_targetPath, m_address);
}

// What the seller is told of a download that did not complete: a proxy's
// refusal in the proxy's words (no retry changes it, the proxy's settings
// might), a file that could not be written as such, anything else as a
// network failure.
QString InstallDownloadDialog::transferFailure(const HttpRequest &request)
{
    switch (request.error()) {
    case HttpRequest::Error::Proxy:
        return QStringLiteral("설치 파일을 내려받지 못했습니다.\n%1\n"
                              "프록시 설정을 확인한 뒤 다시 시도해 주세요.")
            .arg(request.errorString());
    case HttpRequest::Error::BodyRead:
        return unwritableText;
    default:
        return transferErrorText;
    }
}

void InstallDownloadDialog::onSignatureChecked(bool trusted)
{
    if (!trusted) {
        // The file stays in the temporary folder; it is never started.
        showFailure(QStringLiteral("내려받은 설치 파일이 올바르지 않습니다.\n다시 시도해 주세요."));
        return;
    }
    m_state = State::Launching;
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(100);
    m_messageLabel->setText(
        QStringLiteral("다운로드가 완료되었습니다.\n설치 프로그램을 실행합니다."));
    m_statusLabel->setText(QStringLiteral("설치를 시작하는 중..."));
    QTimer::singleShot(launchDelayMs, this, &InstallDownloadDialog::launchInstaller);
}

void InstallDownloadDialog::launchInstaller()
{
    // Downloaded files are not executable on Unix-like systems; only the owner may run it.
    QFile::setPermissions(m_targetPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (launchElevated(QDir::toNativeSeparators(m_targetPath), QStringLiteral("/AUTO"))) {
        accept();
        return;
    }
    m_installerNotStarted = true;
    showFailure(QStringLiteral("설치 프로그램을 시작할 수 없습니다.\n"
                               "닫으면 지금 버전으로 계속합니다."));
}

void InstallDownloadDialog::showFailure(const QString &message)
{
    m_state = State::Failed;
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_titleLabel->setText(QStringLiteral("업데이트 실패"));
    m_messageLabel->setText(message);
    m_statusLabel->clear();
    m_buttonRow->show();
}

void InstallDownloadDialog::keyPressEvent(QKeyEvent *event)
{
    // A transfer cannot be cancelled; once it is over (the short pause before
    // the installer starts included) Escape closes the dialog as usual.
    const int key = event->key();
    if (m_state == State::Downloading
        && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
