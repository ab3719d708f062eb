// stowline: the windowed uploader.
#include "app/startup.h"
#include "update/versioncheck.h"
#include "data/settingskeys.h"
#include "data/sitedb.h"
#include "resources/paxendoresources.h"
#include "site/wwcontrolfactory.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QSettings>

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    initSettingsStore();
    QSettings settings;
    QApplication app(argc, argv);
    initPaxendoResources();
    // Opens the category database beside the program.
    SiteDB::instance();

    QNetworkAccessManager manager;
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // An installer or the updater takes over; this program ends.
    if (VersionCheck::run(&manager, settings, QStringLiteral("/APP"))
        != VersionCheck::Outcome::Continue)
        return 0;

    const QSharedPointer<IWWControl> control = wwControlFactory::instance()->defaultControl();
    if (!Startup::ensureUploadEngine(*control))
        return 0;
    // The main window comes with the window shell; until then start-up ends here.
    return 0;
}
