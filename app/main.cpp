// stowline: the windowed uploader.
#include "app/startup.h"
#include "data/settingskeys.h"

#include <QApplication>
#include <QSettings>
#include <QSharedMemory>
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
    QTranslator translator;
    Startup::installTranslator(translator);

    // Held until the program ends, also while an installer dialog is open.
    QSharedMemory instance(Startup::instanceKey);
    if (!Startup::claimSingleInstance(instance)) {
        Startup::activateRunningInstance();
        return 0;
    }
    return Startup::runWindowed(settings);
}
