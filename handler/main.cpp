// hovlink: the handler of paxendoupload:// URLs.
#include "base/utilities.h"
#include "data/settingskeys.h"
#include "handler/handlercommandline.h"

#include <QApplication>
#include <QSettings>

#include <memory>

// Only the installer dialog needs windows: without a window system (over SSH,
// from a script or a package's install step) hovlink runs on a core
// application, and the dialog's case says that it needs a display.
int main(int argc, char *argv[])
{
    initSettingsStore();
    QSettings settings;
    const std::unique_ptr<QCoreApplication> app(
        hasWindowSystem() ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    return runHandlerCommandLine(*app, settings);
}
