#include "app/startup.h"

#include "frame/widgetutilities.h"
#include "data/siteconfig.h"
#include "site/iwwcontrol.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace Startup {

// Defined per platform (startup_unix.cpp, startup_win.cpp).
void prepareWebEngineSandbox();

void prepareProcess()
{
    qputenv("QT_OPENGL", "angle");
    qputenv("QT_ENABLE_SOFTWARE_RENDERING", "1");
    prepareWebEngineSandbox();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

bool ensureUploadEngine(IWWControl &control)
{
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
