// hovlink: the handler of paxendoupload:// URLs.
#include "data/settingskeys.h"
#include "handler/handlercommandline.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char *argv[])
{
    initSettingsStore();
    QSettings settings;
    QApplication app(argc, argv);
    return runHandlerCommandLine(app, settings);
}
