/*
 * Compares the download host's version document with this build's version and the stored update
 * number. The installer is judged first, so a newer one wins over a waiting update. check() opens
 * no window and returns what it found; run() adds the installer dialog. An empty document names no
 * newer installer and counts as update 0.
 */
#include "update/versioncheck.h"

#include "base/utilities.h"
#include "data/settingskeys.h"
#include "data/siteconfig.h"
#include "site/syncrequest.h"
#include "update/installdownloaddialog.h"
#include "update/updatelog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QSettings>
#include <QVersionNumber>

namespace {

const QString versionDocumentPath = QStringLiteral("/app/paxendo/nupload/version.json");
const QString installerPath = QStringLiteral("/app/paxendo/nupload/paxendo_sm_setup.exe");
// The version that install_version is measured against. A build that keeps a lower number than the
// published installer finds that installer newer at each start.
const QString installedVersion = QStringLiteral("1.0.0.0");

} // namespace

VersionCheck::Finding VersionCheck::run(QNetworkAccessManager *manager, QSettings &settings,
    const QString &updaterParameters, const QString &programFolder)
{
    Finding finding = check(manager, settings, updaterParameters, programFolder);
    // The dialog's result replaces InstallerOffered, so run() never returns that outcome. The
    // notice stays empty here, even when the result is Continue, because the dialog has already
    // told the user.
    if (finding.outcome == Outcome::InstallerOffered)
        finding.outcome = showInstaller(finding.installer);
    return finding;
}

VersionCheck::Finding VersionCheck::check(QNetworkAccessManager *manager, QSettings &settings,
    const QString &updaterParameters, const QString &programFolder)
{
    const SiteConfig &config = SiteConfig::current();
    const QJsonObject document = syncGetJson(
        manager, config.url(SiteConfig::Host::Download, versionDocumentPath), documentDeadlineMs);

    if (installerIsNewer(document)) {
        const QString version = document.value(QStringLiteral("install_version")).toString();
        if (!config.selfUpdate())
            return { Outcome::Continue, {},
                QStringLiteral("새 버전(%1)이 나왔습니다. 패키지 관리자로 업데이트해 주세요.")
                    .arg(version) };
        return { Outcome::InstallerOffered,
            { config.url(SiteConfig::Host::Download, installerPath), version }, QString() };
    }
    // Both written by the updater, never by the programs.
    const int remote = remoteUpdate(document, SettingsKeys::beta.read(settings));
    // Strictly less: with 41 stored, a document's "42" starts the updater, while 42 stored lets
    // the program go on. Nothing here writes the stored number.
    if (SettingsKeys::updateVersion.read(settings) < remote) {
        if (!config.selfUpdate())
            return { Outcome::Continue, {},
                QStringLiteral("새 업데이트(%1)가 나왔습니다. 패키지 관리자로 업데이트해 주세요.")
                    .arg(remote) };
        return launchUpdater(
            programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder,
            updaterParameters);
    }
    return {};
}

// An updater that cannot be started leaves the running version in charge:
// the program goes on, and says why it was not updated. The stored update
// number stays, so the next start tries again.
VersionCheck::Finding VersionCheck::launchUpdater(
    const QString &programFolder, const QString &updaterParameters)
{
    const QString path = updaterPath(programFolder);
    if (launchElevated(path, updaterParameters))
        return { Outcome::UpdaterLaunched, {}, QString() };
    qCWarning(lcUpdate).noquote() << "업데이트 프로그램을 시작할 수 없습니다:" << path;
    return { Outcome::Continue, {},
        QStringLiteral("업데이트 프로그램을 시작할 수 없어 지금 버전으로 계속합니다.\n(%1)")
            .arg(QDir::toNativeSeparators(path)) };
}

VersionCheck::Outcome VersionCheck::showInstaller(const Installer &installer)
{
    // A widget needs a QApplication and creating one without it aborts the process, so the type of
    // the running application is tested before the dialog is built.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcUpdate).noquote()
            << QStringLiteral("새 설치 프로그램이 있지만 화면이 없어 설치 창을 열 수 없습니다. "
                              "화면(DISPLAY)이 있는 곳에서 다시 실행해 주세요.");
        return Outcome::InstallerNeedsDisplay;
    }
    InstallDownloadDialog dialog(installer.address, installer.versionText);
    dialog.exec();
    // The result of exec() is not used: InstallerShown covers both a started installer and a
    // dialog the user closed, and either way the program ends.
    return dialog.installerNotStarted() ? Outcome::Continue : Outcome::InstallerShown;
}

bool VersionCheck::installerIsNewer(const QJsonObject &document)
{
    // A version sent as a number, or none, reads as this build's version.
    const QVersionNumber remote = QVersionNumber::fromString(
        document.value(QStringLiteral("install_version")).toString(installedVersion));
    const QVersionNumber local = QVersionNumber::fromString(installedVersion);
    return QVersionNumber::compare(remote.normalized(), local.normalized()) > 0;
}

int VersionCheck::remoteUpdate(const QJsonObject &document, const QString &beta)
{
    // Both "Y" and "y" choose the beta number; other text, or none, chooses the regular one. A
    // document without the chosen key gives 0 and does not fall back to the other key, and text
    // such as "42a" gives 0 too.
    const QString key = beta.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("update_beta_version")
        : QStringLiteral("update_version");
    // Update numbers are sent as text; a JSON number reads as 0.
    return document.value(key).toString().toInt(nullptr, 10);
}
