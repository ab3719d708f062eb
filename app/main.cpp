// stowline: the windowed uploader.
#include "app/versioncheck.h"
#include "data/settingskeys.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QSettings>

int main(int argc, char *argv[])
{
    initSettingsStore();
    QSettings settings;
    QApplication app(argc, argv);

    QNetworkAccessManager manager;
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // An installer or the updater takes over; this program ends.
    if (VersionCheck::run(&manager, settings, QStringLiteral("/APP"))
        != VersionCheck::Outcome::Continue)
        return 0;
    return 0;
}
