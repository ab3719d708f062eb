// stowline: the windowed uploader.
#include "app/instanceguard.h"
#include "app/startup.h"
#include "base/terminationsignals.h"
#include "data/settingskeys.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Before anything else: --help and --version need no display.
    if (const std::optional<int> answered = Startup::answerCommandLine(argc, argv))
        return *answered;
    Startup::prepareProcess();
    initSettingsStore();
    QSettings settings;
    QApplication app(argc, argv);
    Startup::identifyDesktopApplication();
    quitOnTerminationSignals();
    QTranslator translator;
    Startup::installTranslator(translator);

    // Held until the program ends, also while an installer dialog is open.
    InstanceGuard instance;
    if (!instance.claim()) {
        Startup::activateRunningInstance(instance.holderPid());
        return 0;
    }
    return Startup::runWindowed(settings);
}
