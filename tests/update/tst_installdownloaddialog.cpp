#include "tests/common/isolatedhome.h"
#include "tests/common/proxyenvironment.h"
#include "tests/common/sitefixture.h"
#include "tests/common/squidfixture.h"
#include "tools/sitesim/installer.h"
#include "tools/sitesim/publisher.h"
#include "update/installdownloaddialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using sitesim::Answer;
using sitesim::Publisher;

static const IsolatedHome isolatedHome;

namespace {

const QByteArray installerPath = "/app/paxendo/nupload/paxendo_sm_setup.exe";
const QString installerName = QStringLiteral("paxendo_sm_setup.exe");

const QString downloadingTitle = QStringLiteral("프로그램 업데이트");
const QString failedTitle = QStringLiteral("업데이트 실패");
const QString connectingStatus = QStringLiteral("서버에 연결하는 중...");
const QString startTextWithoutVersion = QStringLiteral(
    "최신 설치 파일을 다운로드하고 있습니다.\n완료되면 설치가 자동으로 시작됩니다.");
const QString unwritableText
    = QStringLiteral("임시 폴더에 설치 파일을 저장할 수 없습니다.\n다시 시도해 주세요.");
const QString transferErrorText = QStringLiteral(
    "설치 파일을 내려받지 못했습니다.\n네트워크 상태를 확인한 뒤 다시 시도해 주세요.");
const QString invalidFileText
    = QStringLiteral("내려받은 설치 파일이 올바르지 않습니다.\n다시 시도해 주세요.");
const QString successText
    = QStringLiteral("다운로드가 완료되었습니다.\n설치 프로그램을 실행합니다.");
const QString startingStatus = QStringLiteral("설치를 시작하는 중...");

Answer held()
{
    Answer answer;
    answer.never = true;
    return answer;
}

// The named parts of a dialog, as the user sees them.
struct View {
    explicit View(InstallDownloadDialog &dialog)
        : dialog(dialog)
    {
    }
    QString title() const { return label("titleLabel"); }
    QString message() const { return label("messageLabel"); }
    QString status() const { return label("statusLabel"); }
    QProgressBar *progress() const
    {
        return dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    }
    QPushButton *button(const char *name) const
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }
    bool buttonsShown() const
    {
        return button("retryButton")->isVisible() && button("closeButton")->isVisible();
    }
    QString label(const char *name) const
    {
        return dialog.findChild<QLabel *>(QLatin1String(name))->text();
    }

    InstallDownloadDialog &dialog;
};

} // namespace

class tst_InstallDownloadDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndStartTexts_data();
    void windowAndStartTexts();
    void transferErrorRemovesPartialFile_data();
    void transferErrorRemovesPartialFile();
    void invalidFileIsKeptAndNeverStarted_data();
    void invalidFileIsKeptAndNeverStarted();
    void signedInstallerStartsAfterDelay_data();
    void signedInstallerStartsAfterDelay();
    void progressWhileReceiving_data();
    void progressWhileReceiving();
    void keysIgnoredWhileDownloading();
    void escapeClosesBeforeTheInstallerStarts();
    void escapeClosesAfterFailure();
    void targetFileName_data();
    void targetFileName();
    void tryAgainStartsOverWithEmptyFile();
    void unwritableTargetFile();
    void fileThatStopsGrowingFailsTheDownload();
    void preparedTargetNameIsRefused_data();
    void preparedTargetNameIsRefused();
    void installerThatCannotStartSaysSo();
    void redirectsNoLessSafe_data();
    void redirectsNoLessSafe();
    void throughRealSquid_data();
    void throughRealSquid();

private:
    QUrl address(const QByteArray &path = installerPath, bool https = false) const;
    QString tempFile(const QString &name) const { return QDir(m_temp->path()).filePath(name); }
    bool trustPublisher(const Publisher &publisher);
    void serveSignedInstaller(const QByteArray &path = installerPath);
    // Shows the dialog until it closes or shows a failure: whether it was
    // accepted (the installer started).
    bool downloadAccepted(InstallDownloadDialog &dialog);
    QByteArray savedInstaller() const;
    // The stand-in installer's record of how it was started, or nothing.
    QStringList installerRecord(const QString &name = installerName) const;

    Publisher m_publisher;
    std::unique_ptr<SquidFixture> m_squids[2]; // without and with proxy_auth, for the test case
    SiteFixture *m_site = nullptr;
    QTemporaryDir *m_temp = nullptr;
};

void tst_InstallDownloadDialog::init()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    QVERIFY(trustPublisher(m_publisher));
    // A temporary folder of its own per case: the dialog downloads into it.
    m_temp = new QTemporaryDir(
        QDir(QString::fromLocal8Bit(qgetenv("TMPDIR"))).filePath(QStringLiteral("case")));
    QVERIFY(m_temp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    QCOMPARE(QDir::tempPath(), m_temp->path());
}

void tst_InstallDownloadDialog::cleanup()
{
    qputenv("TMPDIR", QFile::encodeName(QFileInfo(m_temp->path()).path()));
    delete m_temp;
    delete m_site;
}

QUrl tst_InstallDownloadDialog::address(const QByteArray &path, bool https) const
{
    const QString base = https ? m_site->server().httpsBase() : m_site->server().httpBase();
    return QUrl(base + QString::fromLatin1(path));
}

bool tst_InstallDownloadDialog::trustPublisher(const Publisher &publisher)
{
    QFile key(QDir(QFileInfo(m_site->confPath()).path()).filePath(QStringLiteral("publisher.pem")));
    const QByteArray pem = publisher.publicKeyPem();
    if (!key.open(QIODevice::WriteOnly) || key.write(pem) != pem.size())
        return false;
    key.close();
    return m_site->rewriteConf("\n[security]\npublisher_key=publisher.pem\n");
}

void tst_InstallDownloadDialog::serveSignedInstaller(const QByteArray &path)
{
    const QByteArray installer = sitesim::standInInstaller();
    m_site->server().answer(path, Answer::binary(installer));
    m_site->server().answer(path + ".sig", Answer::binary(m_publisher.sign(installer)));
}

bool tst_InstallDownloadDialog::downloadAccepted(InstallDownloadDialog &dialog)
{
    const View view(dialog);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    const bool over = QTest::qWaitFor(
        [&] { return finished.count() == 1 || view.title() == failedTitle; }, 60000);
    return over && finished.count() == 1 && dialog.result() == 1;
}

QByteArray tst_InstallDownloadDialog::savedInstaller() const
{
    QFile saved(tempFile(installerName));
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

QStringList tst_InstallDownloadDialog::installerRecord(const QString &name) const
{
    QFile record(tempFile(name + QLatin1String(".args")));
    if (!record.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

void tst_InstallDownloadDialog::windowAndStartTexts_data()
{
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<QString>("message");
    QTest::newRow("with a version")
        << QStringLiteral("1.0.0.1")
        << QStringLiteral("최신 설치 버전(1.0.0.1)을 다운로드하고 있습니다.\n"
                          "완료되면 설치가 자동으로 시작됩니다.");
    QTest::newRow("without a version") << QString() << startTextWithoutVersion;
}

void tst_InstallDownloadDialog::windowAndStartTexts()
{
    QFETCH(QString, versionText);
    QFETCH(QString, message);
    m_site->server().answer(installerPath, held());
    InstallDownloadDialog dialog(address(), versionText);
    View view(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    auto *card = dialog.findChild<QFrame *>(QStringLiteral("card"));
    QVERIFY(card);
    QCOMPARE(card->width(), 420);
    QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect()));
    QVERIFY(dialog.styleSheet().contains(QLatin1String("#4F7AFA")));
    QCOMPARE(view.title(), downloadingTitle);
    QCOMPARE(view.message(), message);
    QCOMPARE(view.status(), connectingStatus);
    QCOMPARE(view.progress()->value(), 0);
    QVERIFY(!view.buttonsShown());
    QCOMPARE(view.button("closeButton")->text(), QStringLiteral("닫기"));
    QCOMPARE(view.button("retryButton")->text(), QStringLiteral("다시 시도"));

    QTRY_COMPARE(m_site->server().requests(installerPath).size(), 1);
    const sitesim::Request request = m_site->server().requests(installerPath).first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("User-Agent"),
        QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) PaxendoRazevUploader"));
}

void tst_InstallDownloadDialog::transferErrorRemovesPartialFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("extraConf");
    QTest::newRow("not found") << 404 << QByteArray();
    QTest::newRow("server error") << 500 << QByteArray();
    QTest::newRow("silent server times out") << 0 << QByteArray("\n[network]\ntimeout_ms=300\n");
}

void tst_InstallDownloadDialog::transferErrorRemovesPartialFile()
{
    QFETCH(int, status);
    QFETCH(QByteArray, extraConf);
    QVERIFY(m_site->rewriteConf(extraConf));
    if (status) {
        // Half an installer arrives before the error page is complete.
        Answer error = Answer::binary(QByteArray(4096, 'x'));
        error.status = status;
        error.pieceSize = 2048;
        error.pieceDelayMs = 300;
        m_site->server().answer(installerPath, error);
    } else {
        m_site->server().answer(installerPath, held());
    }
    InstallDownloadDialog dialog(address(), QString());
    View view(dialog);
    dialog.show();
    if (status)
        QTRY_COMPARE(QFileInfo(tempFile(installerName)).size(), 2048);

    QTRY_COMPARE(view.message(), transferErrorText);
    QVERIFY(!QFile::exists(tempFile(installerName)));
    QCOMPARE(view.title(), failedTitle);
    QCOMPARE(view.status(), QString());
    QCOMPARE(view.progress()->maximum(), 100);
    QCOMPARE(view.progress()->value(), 0);
    QVERIFY(view.buttonsShown());
    QVERIFY(dialog.isVisible());
}

void tst_InstallDownloadDialog::invalidFileIsKeptAndNeverStarted_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariant>("signature"); // none: no signature is published
    const QByteArray installer = sitesim::standInInstaller();
    const Publisher other;
    QTest::newRow("empty answer") << QByteArray() << QVariant(m_publisher.sign(QByteArray()));
    QTest::newRow("unsigned") << installer << QVariant();
    QTest::newRow("signed by another key") << installer << QVariant(other.sign(installer));
    QTest::newRow("signature of another file")
        << installer << QVariant(m_publisher.sign(installer + "#"));
}

void tst_InstallDownloadDialog::invalidFileIsKeptAndNeverStarted()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariant, signature);
    m_site->server().answer(installerPath, Answer::binary(body));
    if (signature.isValid())
        m_site->server().answer(installerPath + ".sig", Answer::binary(signature.toByteArray()));
    else
        m_site->server().answer(installerPath + ".sig", Answer::text("not found", 404));

    InstallDownloadDialog dialog(address(), QStringLiteral("1.0.0.1"));
    View view(dialog);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_COMPARE(view.message(), invalidFileText);
    QCOMPARE(view.title(), failedTitle);
    QCOMPARE(view.status(), QString());
    QVERIFY(view.buttonsShown());
    QFile kept(tempFile(installerName));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), body);
    QVERIFY(!QFileInfo(kept).isExecutable());
    QCOMPARE(finished.count(), 0);
    QVERIFY(installerRecord().isEmpty());
}

void tst_InstallDownloadDialog::signedInstallerStartsAfterDelay_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void tst_InstallDownloadDialog::signedInstallerStartsAfterDelay()
{
    QFETCH(bool, https);
    serveSignedInstaller();
    InstallDownloadDialog dialog(address(installerPath, https), QStringLiteral("1.0.0.1"));
    View view(dialog);

    // Watches, from inside exec(), for the moment the download is complete.
    // A loaded machine may run the watch late: the completion came after the
    // last look that did not see it, which bounds the wait from above.
    QElapsedTimer clock;
    qint64 completeAt = -1;
    qint64 lastSeenDownloading = 0;
    bool startedEarly = false;
    int progressAtCompletion = -1;
    QString messageAtCompletion;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (completeAt < 0 && view.status() != startingStatus)
            lastSeenDownloading = clock.elapsed();
        if (completeAt < 0 && view.status() == startingStatus) {
            completeAt = clock.elapsed();
            startedEarly = !installerRecord().isEmpty() || !dialog.isVisible();
            progressAtCompletion = view.progress()->value();
            messageAtCompletion = view.message();
        }
    });
    watch.start(5);
    QTimer::singleShot(30000, &dialog, &QDialog::reject);
    clock.start();
    const int result = dialog.exec();
    const qint64 closedAt = clock.elapsed();

    QCOMPARE(result, 1);
    QVERIFY(completeAt >= 0);
    QVERIFY(!startedEarly);
    QCOMPARE(progressAtCompletion, 100);
    QCOMPARE(messageAtCompletion, successText);
    QVERIFY2(closedAt - lastSeenDownloading >= 700,
        qPrintable(QString::number(closedAt - lastSeenDownloading)));
    QTRY_VERIFY(!installerRecord().isEmpty());
    // Started in its own folder with the silent switch only.
    QCOMPARE(installerRecord(),
        QStringList({ QDir(m_temp->path()).canonicalPath(), QStringLiteral("/AUTO") }));
    QCOMPARE(m_site->server().requests(installerPath + ".sig").size(), 1);
    QCOMPARE(m_site->server().requests(installerPath + ".sig").first().tls, https);
}

void tst_InstallDownloadDialog::progressWhileReceiving_data()
{
    QTest::addColumn<bool>("withoutLength");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("status");
    QTest::newRow("size known") << false << 100 << 50 << QStringLiteral("1.46KB / 2.93KB  (50%)");
    QTest::newRow("size not given") << true << 0 << 0 << QStringLiteral("1.46KB 다운로드 중...");
}

void tst_InstallDownloadDialog::progressWhileReceiving()
{
    QFETCH(bool, withoutLength);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, status);
    // Half the file, then the server waits until the case is over.
    Answer halfway = Answer::binary(QByteArray(3000, 'i'));
    halfway.pieceSize = 1500;
    halfway.pieceDelayMs = 600000;
    halfway.withoutLength = withoutLength;
    // Qt reports progress at most every 100 ms from the request on.
    halfway.delayMs = 300;
    m_site->server().answer(installerPath, halfway);

    InstallDownloadDialog dialog(address(), QString());
    View view(dialog);
    dialog.show();
    QTRY_COMPARE(view.status(), status);
    QCOMPARE(view.progress()->minimum(), 0);
    QCOMPARE(view.progress()->maximum(), maximum);
    QCOMPARE(view.progress()->value(), value);
    QCOMPARE(view.title(), downloadingTitle);
    QVERIFY(!view.buttonsShown());
}

void tst_InstallDownloadDialog::keysIgnoredWhileDownloading()
{
    m_site->server().answer(installerPath, held());
    InstallDownloadDialog dialog(address(), QString());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(m_site->server().requests(installerPath).size(), 1);

    for (const Qt::Key key : { Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(&dialog, key);
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(View(dialog).title(), downloadingTitle);
}

// Downloading is over when the pause before the start begins: Escape then
// rejects the dialog, and the installer is not started.
void tst_InstallDownloadDialog::escapeClosesBeforeTheInstallerStarts()
{
    serveSignedInstaller();
    InstallDownloadDialog dialog(address(), QStringLiteral("1.0.0.1"));
    View view(dialog);
    bool pressed = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (!pressed && view.status() == startingStatus) {
            pressed = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
    });
    watch.start(5);
    QTimer::singleShot(30000, &dialog, &QDialog::accept);

    QCOMPARE(dialog.exec(), 0);
    QVERIFY(pressed);
    QVERIFY(installerRecord().isEmpty());
}

void tst_InstallDownloadDialog::escapeClosesAfterFailure()
{
    m_site->server().answer(installerPath, Answer::text("not found", 404));
    InstallDownloadDialog dialog(address(), QString());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_COMPARE(View(dialog).message(), transferErrorText);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
    QVERIFY(!dialog.isVisible());
}

void tst_InstallDownloadDialog::targetFileName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("installer path") << installerPath << installerName;
    QTest::newRow("path ending in a slash") << QByteArray("/app/paxendo/nupload/") << installerName;
    QTest::newRow("encoded name") << QByteArray("/files/setup%20v2.exe")
                                  << QStringLiteral("setup v2.exe");
}

void tst_InstallDownloadDialog::targetFileName()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, fileName);
    m_site->server().answer(path, Answer::binary("partial"));
    InstallDownloadDialog dialog(address(path), QString());
    View view(dialog);
    dialog.show();
    QTRY_COMPARE(view.message(), invalidFileText);
    QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files), QStringList({ fileName }));
}

void tst_InstallDownloadDialog::tryAgainStartsOverWithEmptyFile()
{
    m_site->server().answer(installerPath, Answer::text("not found", 404));
    InstallDownloadDialog dialog(address(), QString());
    View view(dialog);
    dialog.show();
    QTRY_COMPARE(view.message(), transferErrorText);

    // Whatever lies in the target file now is not part of the next download.
    QFile stale(tempFile(installerName));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale partial download");
    stale.close();
    serveSignedInstaller();
    // The retry sends its request at once, and an answer that comes quickly
    // would be written before the click returns: it is held until the look
    // after the click has been read.
    const auto answerGate = std::make_shared<QSemaphore>();
    // Also let go when a check below fails and the case returns early.
    const auto openGate = qScopeGuard([answerGate] { answerGate->release(); });
    m_site->server().unscript(installerPath);
    m_site->server().handle(installerPath, [answerGate](const sitesim::Request &) {
        answerGate->tryAcquire(1, 30000);
        return Answer::binary(sitesim::standInInstaller());
    });
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(view.button("retryButton"), Qt::LeftButton);

    QCOMPARE(QFileInfo(tempFile(installerName)).size(), 0);
    QCOMPARE(view.title(), downloadingTitle);
    QCOMPARE(view.message(), startTextWithoutVersion);
    QCOMPARE(view.status(), connectingStatus);
    QVERIFY(!view.buttonsShown());
    answerGate->release();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(dialog.result(), 1);
    QFile installer(tempFile(installerName));
    QVERIFY(installer.open(QIODevice::ReadOnly));
    QCOMPARE(installer.readAll(), sitesim::standInInstaller());
    QCOMPARE(m_site->server().requests(installerPath).size(), 2);
}

void tst_InstallDownloadDialog::unwritableTargetFile()
{
    QVERIFY(QDir(m_temp->path()).mkdir(installerName));
    serveSignedInstaller();
    InstallDownloadDialog dialog(address(), QString());
    View view(dialog);
    dialog.show();
    QTRY_COMPARE(view.message(), unwritableText);
    QCOMPARE(view.title(), failedTitle);
    QVERIFY(view.buttonsShown());
    QCOMPARE(m_site->server().requests(installerPath).size(), 0);
}

namespace {

// The largest file this process may write, as a full disk would stop it:
// a write past it fails (EFBIG) instead of raising SIGXFSZ. The old limit
// comes back when it ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

// A file that cannot take the next piece (a full disk) ends the download at
// once as a file that cannot be saved, never as a complete one.
void tst_InstallDownloadDialog::fileThatStopsGrowingFailsTheDownload()
{
    // Above what the test's own output may have written to a file meanwhile.
    const QByteArray installer(8 * 1024 * 1024, 'i');
    m_site->server().answer(installerPath, Answer::binary(installer));
    m_site->server().answer(installerPath + ".sig", Answer::binary(m_publisher.sign(installer)));
    InstallDownloadDialog dialog(address(), QString());
    const View view(dialog);
    {
        const FileSizeLimit limit(4 * 1024 * 1024);
        QVERIFY(limit.isSet());
        QVERIFY(!downloadAccepted(dialog));
    }
    QCOMPARE(view.message(), unwritableText);
    QCOMPARE(view.title(), failedTitle);
    QVERIFY(!QFile::exists(tempFile(installerName)));
    QVERIFY(m_site->server().requests(installerPath + ".sig").isEmpty());
}

void tst_InstallDownloadDialog::preparedTargetNameIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << QStringLiteral("symlink");
    QTest::newRow("hard link") << QStringLiteral("hardlink");
    QTest::newRow("another user's file") << QStringLiteral("foreign");
}

// Another user of a shared temporary folder may have put something under the
// installer's name; writing through it would let them swap the checked file.
void tst_InstallDownloadDialog::preparedTargetNameIsRefused()
{
    QFETCH(QString, kind);
    const QByteArray target = QFile::encodeName(tempFile(installerName));
    const QTemporaryDir elsewhere;
    const QByteArray other = QFile::encodeName(elsewhere.filePath(QStringLiteral("keep")));
    QFile otherFile(QString::fromLocal8Bit(other));
    QVERIFY(otherFile.open(QIODevice::WriteOnly) && otherFile.write("kept") == 4);
    otherFile.close();
    if (kind == QLatin1String("symlink")) {
        QCOMPARE(::symlink(other.constData(), target.constData()), 0);
    } else if (kind == QLatin1String("hardlink")) {
        QCOMPARE(::link(other.constData(), target.constData()), 0);
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QCOMPARE(::rename(other.constData(), target.constData()), 0);
        QCOMPARE(::chown(target.constData(), 65534, 65534), 0);
        QVERIFY(QFile::setPermissions(QString::fromLocal8Bit(target),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    }
    serveSignedInstaller();

    InstallDownloadDialog dialog(address(), QString());
    View view(dialog);
    dialog.show();
    QTRY_COMPARE(view.message(), unwritableText);
    QCOMPARE(m_site->server().requests(installerPath).size(), 0);
    QFile kept(kind == QLatin1String("foreign") ? QString::fromLocal8Bit(target)
                                                : QString::fromLocal8Bit(other));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
}

// A good, signed download that the system cannot start (its interpreter is
// missing): the dialog says so and the running version goes on.
void tst_InstallDownloadDialog::installerThatCannotStartSaysSo()
{
    const QByteArray unstartable("#!/nonexistent/interpreter\n");
    m_site->server().answer(installerPath, Answer::binary(unstartable));
    m_site->server().answer(installerPath + ".sig", Answer::binary(m_publisher.sign(unstartable)));
    InstallDownloadDialog dialog(address(installerPath, false), QStringLiteral("1.0.0.1"));
    View view(dialog);
    const QString notStarted
        = QStringLiteral("설치 프로그램을 시작할 수 없습니다.\n닫으면 지금 버전으로 계속합니다.");
    bool told = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (view.message() == notStarted && view.buttonsShown()) {
            told = true;
            dialog.reject();
        }
    });
    watch.start(5);

    QCOMPARE(dialog.exec(), 0);

    QVERIFY(told);
    QCOMPARE(view.title(), QStringLiteral("업데이트 실패"));
    QVERIFY(dialog.installerNotStarted());
}

void tst_InstallDownloadDialog::redirectsNoLessSafe_data()
{
    QTest::addColumn<bool>("fromHttps");
    QTest::addColumn<bool>("toHttps");
    QTest::addColumn<bool>("followed");
    QTest::newRow("http to http") << false << false << true;
    QTest::newRow("http to https") << false << true << true;
    QTest::newRow("https to https") << true << true << true;
    QTest::newRow("https to http is less safe") << true << false << false;
}

// A download host may send the installer's address to a mirror; the file
// saved is the mirror's, under the name of the address that was asked for.
void tst_InstallDownloadDialog::redirectsNoLessSafe()
{
    QFETCH(bool, fromHttps);
    QFETCH(bool, toHttps);
    QFETCH(bool, followed);
    const QByteArray mirrorPath = "/mirror/setup-1.0.0.1.exe";
    serveSignedInstaller(mirrorPath);
    m_site->server().answer(
        installerPath + ".sig", Answer::binary(m_publisher.sign(sitesim::standInInstaller())));
    Answer moved = Answer::text("moved to the mirror", 302);
    moved.headers.append({ "Location", address(mirrorPath, toHttps).toEncoded() });
    m_site->server().answer(installerPath, moved);

    InstallDownloadDialog dialog(address(installerPath, fromHttps), QString());
    const bool accepted = downloadAccepted(dialog);

    QCOMPARE(m_site->server().requests(mirrorPath).size(), followed ? 1 : 0);
    if (!followed) {
        QVERIFY(!accepted);
        QCOMPARE(View(dialog).message(), transferErrorText);
        QVERIFY(!QFile::exists(tempFile(installerName)));
        return;
    }
    QVERIFY2(accepted, qPrintable(View(dialog).message()));
    QCOMPARE(savedInstaller(), sitesim::standInInstaller());
}

void tst_InstallDownloadDialog::throughRealSquid_data()
{
    QTest::addColumn<bool>("loginRequired");
    QTest::addColumn<QString>("password"); // in the proxy's address; "" for none
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("refusal"); // the proxy's words shown; "" when it carries the file
    QTest::newRow("default rules, http") << false << QString() << false << QString();
    QTest::newRow("proxy_auth, credentials in the address")
        << true << QStringLiteral("p@ss word") << false << QString();
    QTest::newRow("proxy_auth, wrong password")
        << true << QStringLiteral("guess") << false << QStringLiteral("HTTP 407");
    QTest::newRow("default rules refuse a tunnel to a port other than 443")
        << false << QString() << true << QStringLiteral("HTTP 403");
}

// Debian's Squid, as a seller's network may have it, carries the installer
// and its signature as ordinary proxied requests; its refusal fails the
// download in its own words and never reads as success. The download host's
// name resolves only inside Squid, so nothing can go around it.
void tst_InstallDownloadDialog::throughRealSquid()
{
    QFETCH(bool, loginRequired);
    QFETCH(QString, password);
    QFETCH(bool, tls);
    QFETCH(QString, refusal);
    if (!SquidFixture::isInstalled())
        QSKIP("Debian's squid is not installed (scripts/install-deps.sh installs it)");
    const QString host = QStringLiteral("down.paxendo.test");
    std::unique_ptr<SquidFixture> &kept = m_squids[loginRequired ? 1 : 0];
    if (!kept)
        kept = std::make_unique<SquidFixture>(QStringList { host },
            loginRequired
                ? SquidFixture::Login { QStringLiteral("seller"), QStringLiteral("p@ss word") }
                : SquidFixture::Login());
    QVERIFY2(kept->isReady(), qPrintable(kept->problem()));
    serveSignedInstaller();
    const QUrl installer(QStringLiteral("%1://%2:%3%4")
                             .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host)
                             .arg(tls ? m_site->server().httpsPort() : m_site->server().httpPort())
                             .arg(QString::fromLatin1(installerPath)));
    const QByteArray proxy = kept->address(password.isEmpty()
            ? SquidFixture::Login()
            : SquidFixture::Login { QStringLiteral("seller"), password });
    const ProxyEnvironment environment(tls ? "https_proxy" : "http_proxy", proxy, QByteArray());

    InstallDownloadDialog dialog(installer, QStringLiteral("1.0.0.1"));
    const View view(dialog);
    const bool accepted = downloadAccepted(dialog);

    if (!refusal.isEmpty()) {
        QVERIFY(!accepted);
        QCOMPARE(view.title(), failedTitle);
        QVERIFY2(view.message().contains(refusal), qPrintable(view.message()));
        QVERIFY(view.buttonsShown());
        QVERIFY(!QFile::exists(tempFile(installerName)));
        QVERIFY(installerRecord().isEmpty());
        QVERIFY(m_site->server().requests(installerPath).isEmpty());
        return;
    }
    QVERIFY2(accepted, qPrintable(view.message()));
    QCOMPARE(savedInstaller(), sitesim::standInInstaller());
    QTRY_VERIFY(!installerRecord().isEmpty());
    // Both went through Squid, the signature too: it was checked, and the
    // installer started, only after it arrived.
    for (const QByteArray &path : QByteArrayList { installerPath, installerPath + ".sig" }) {
        const QList<sitesim::Request> arrived = m_site->server().requests(path);
        QCOMPARE(arrived.size(), 1);
        QVERIFY2(arrived.first().header("Via").contains("paxendo-test-squid"),
            arrived.first().header("Via").constData());
    }
}

QTEST_MAIN(tst_InstallDownloadDialog)
#include "tst_installdownloaddialog.moc"
