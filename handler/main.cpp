// hovlink: the handler of paxendoupload:// URLs.
#include "data/settingskeys.h"
#include "handler/handlercommandline.h"

#include <QCoreApplication>
#include <QSettings>

// Only the installer dialog needs windows, so hovlink runs on a core
// application: its libraries for windows are never started for a URL, for
// --help or for the registration, and it works without a display (over SSH,
// from a script or a package's install step). When the site offers a newer
// installer, the core application ends and the widget application for its
// dialog is made from the same arguments.
int main(int argc, char *argv[])
{
    initSettingsStore();
    QSettings settings;
    HandlerRun run;
    {
        const QCoreApplication app(argc, argv);
        run = runHandlerCommandLine(app, settings);
    }
    if (run.installer)
        return showInstallerWindow(argc, argv, run);
    if (!run.notice.isEmpty())
        showNotice(argc, argv, run.notice);
    return run.exitCode;
}
