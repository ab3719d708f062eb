#include "update/versioncheck.h"

#include "base/utilities.h"
#include "data/settingskeys.h"
#include "data/siteconfig.h"
#include "site/syncrequest.h"
#include "update/installdownloaddialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QSettings>
#include <QVersionNumber>

namespace {

const QString versionDocumentPath = QStringLiteral("/app/paxendo/nupload/version.json");
const QString installerPath = QStringLiteral("/app/paxendo/nupload/paxendo_sm_setup.exe");
const QString installedVersion = QStringLiteral("1.0.0.0");

} // namespace

VersionCheck::Outcome VersionCheck::run(QNetworkAccessManager *manager, QSettings &settings,
    const QString &updaterParameters, const QString &programFolder)
{
    const Finding finding = check(manager, settings, updaterParameters, programFolder);
    if (finding.outcome == Outcome::InstallerOffered)
        return showInstaller(finding.installer);
    return finding.outcome;
}

VersionCheck::Finding VersionCheck::check(QNetworkAccessManager *manager, QSettings &settings,
    const QString &updaterParameters, const QString &programFolder)
{
    const SiteConfig &config = SiteConfig::current();
    const QJsonObject document
        = syncGetJson(manager, config.url(SiteConfig::Host::Download, versionDocumentPath));

    if (installerIsNewer(document)) {
        return { Outcome::InstallerOffered,
            { config.url(SiteConfig::Host::Download, installerPath),
                document.value(QStringLiteral("install_version")).toString() } };
    }
    // Both written by the updater, never by the programs.
    if (SettingsKeys::updateVersion.read(settings)
        < remoteUpdate(document, SettingsKeys::beta.read(settings))) {
        const QString folder
            = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
        launchElevated(updaterPath(folder), updaterParameters);
        return { Outcome::UpdaterLaunched, {} };
    }
    return { Outcome::Continue, {} };
}

VersionCheck::Outcome VersionCheck::showInstaller(const Installer &installer)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << QStringLiteral(
            "새 설치 프로그램이 있지만 화면이 없어 설치 창을 열 수 없습니다. "
            "화면(DISPLAY)이 있는 곳에서 다시 실행해 주세요.");
        return Outcome::InstallerNeedsDisplay;
    }
    InstallDownloadDialog dialog(installer.address, installer.versionText);
    dialog.exec();
    return Outcome::InstallerShown;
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
    const QString key = beta.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("update_beta_version")
        : QStringLiteral("update_version");
    // Update numbers are sent as text; a JSON number reads as 0.
    return document.value(key).toString().toInt(nullptr, 10);
}
