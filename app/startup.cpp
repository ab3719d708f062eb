/*
 * Carries the program from its command line to the event loop, in steps that main() calls in
 * order. runWindowed() chains the later ones: look, version check, web profile, upload engine,
 * main window. When the version check or the engine check says no, it returns 0 without making the
 * main window.
 */
#include "app/startup.h"

#include "app/applog.h"
#include "base/programcommandline.h"
#include "base/qttranslation.h"
#include "base/utilities.h"
#include "data/siteconfig.h"
#include "data/sitedb.h"
#include "frame/accessibilitybus.h"
#include "frame/desktopidentity.h"
#include "frame/widgetutilities.h"
#include "resources/paxendoresources.h"
#include "shell/mainwindow.h"
#include "site/iwwcontrol.h"
#include "site/wwcontrolfactory.h"
#include "update/updatecheckwindow.h"
#include "update/versioncheck.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace Startup {

namespace {

    // In this order; a later sheet wins where two style the same selector.
    const char *const styleSheets[] = {
        ":/qss/stylesheet/mainwindow.qss",
        ":/qss/stylesheet/sitelogindialog.qss",
        ":/qss/stylesheet/sidemene.qss",
        ":/qss/stylesheet/defaultsetupview.qss",
        ":/qss/stylesheet/titlecolorpicker.qss",
        ":/qss/stylesheet/uploadview.qss",
        ":/qss/stylesheet/alert.qss",
        ":/qss/stylesheet/postersearchdialog.qss",
        ":/qss/stylesheet/imageuploaddialog.qss",
    };

    void applyStyleSheet()
    {
        QString sheet;
        for (const char *path : styleSheets)
            appendStyleSheet(sheet, QLatin1String(path));
        // Set once as a joined text, because setStyleSheet() replaces the sheet set before; a call
        // per file would leave only the last one in force.
        qApp->setStyleSheet(sheet);
    }

    // Every embedded web view is made after this, so all of them share the disk
    // cache and keep their cookies between runs.
    void configureWebProfile()
    {
        QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setCachePath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/webcache"));
        // This policy writes only cookies with an expiry date to disk; session cookies stay in
        // memory and end with the program.
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        QWebEngineSettings *settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
        settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, true);
        settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        settings->setAttribute(QWebEngineSettings::WebGLEnabled, true);
        settings->setAttribute(QWebEngineSettings::XSSAuditingEnabled, false);
    }

    int runMainWindow()
    {
        // The window lives on the stack, so it is destroyed when exec() returns, while the
        // QApplication in main() still exists.
        mainwindow window;
        window.show();
        return QApplication::exec();
    }

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    ProgramCommandLine commandLine(QStringLiteral("stowline"),
        QStringLiteral("팍센도 웹하드에 콘텐츠를 등록하고 파일을 올리는 업로더입니다."));
    commandLine.acceptWindowSystemOptions();
    commandLine.addPositionalArgument(QStringLiteral("url"),
        QStringLiteral("로그인할 사이트와 아이디를 담은 시작 주소(없어도 됨)"));
    // The arguments come from argc and argv because no application object exists yet that could
    // supply them.
    return commandLine.answer(ProgramCommandLine::arguments(argc, argv));
}

void prepareProcess()
{
    qputenv("QT_OPENGL", "angle");
    qputenv("QT_ENABLE_SOFTWARE_RENDERING", "1");
    prepareWebEngineSandbox();
    prepareWebComposition();
    prepareHighDpi();
}

void installTranslator(QTranslator &translator)
{
    installQtTranslation(translator);
}

void identifyDesktopApplication()
{
    DesktopIdentity::identify(QStringLiteral("com.paxendo.stowline"), QStringLiteral("stowline"),
        mainwindow::windowTitleText);
    publishAccessibilityBus();
}

void activateRunningInstance(qint64 holder)
{
    // A holder of 0 means that its process id is not known. findTopLevelWindow() takes 0 as "any
    // process", so without this return another user's window of the same title could be raised.
    if (holder <= 0)
        return;
    if (const WId window = findTopLevelWindow(mainwindow::windowTitleText, holder))
        activateTopLevelWindow(window);
}

void prepareLook()
{
    // Comes before applyStyleSheet(), which reads its sheets from the compiled-in resources.
    initPaxendoResources();
    SiteDB::instance();
    loadProductFonts();
    applyStyleSheet();
}

bool checkVersion(QSettings &settings)
{
    QNetworkAccessManager manager;
    // This setting holds for the whole application, so it stays in force after the local manager
    // is gone.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Declared outside the block so that the result outlives the waiting window, which is closed
    // before an installer dialog or a notice appears.
    VersionCheck::Finding finding;
    {
        // Shown while the site takes longer than half a second; a second
        // start meanwhile raises it, as it would the main window.
        const UpdateCheckWindow waiting(mainwindow::windowTitleText);
        finding = VersionCheck::check(&manager, settings, QStringLiteral("/APP"));
    }
    // The installer's outcome replaces the offer, so the one test below covers both the check and
    // the dialog.
    if (finding.outcome == VersionCheck::Outcome::InstallerOffered)
        finding.outcome = VersionCheck::showInstaller(finding.installer);
    if (finding.outcome != VersionCheck::Outcome::Continue)
        return false;
    if (!finding.notice.isEmpty()) {
        qCInfo(lcApp).noquote() << "[stowline]" << finding.notice;
        showAlert(finding.notice);
    }
    return true;
}

int runWindowed(QSettings &settings)
{
    // Done before the version check, because that already shows windows, which need the fonts and
    // the style sheet.
    prepareLook();

    // An installer or the updater takes over; this program ends.
    if (!checkVersion(settings))
        return 0;

    configureWebProfile();
    // This pointer is held until runMainWindow() returns, so the control whose engine was started
    // lives through the whole event loop.
    const QSharedPointer<IWWControl> control = wwControlFactory::instance()->defaultControl();
    if (!ensureUploadEngine(*control))
        return 0;
    return runMainWindow();
}

bool ensureUploadEngine(IWWControl &control)
{
    // Nothing more is shown when the engine starts; the alert and the browser belong to the
    // failure only, and the alert comes before the download page opens.
    if (control.initUploadEngine())
        return true;
    showAlert(QStringLiteral(
        "Paxendo 업로드 클라이언트가 설치되지 않았습니다. 설치후 다시 실행 해주세요."));
    const QUrl manualSetup = SiteConfig::current().url(
        SiteConfig::Host::Download, QStringLiteral("/app/paxendo/setup/setup_manual.exe"));
    QDesktopServices::openUrl(QUrl::fromUserInput(manualSetup.toString()));
    return false;
}

} // namespace Startup
