// hovlink: the handler of paxendoupload:// URLs.
#include "data/settingskeys.h"
#include "handler/handlercommandline.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    initSettingsStore();
    QApplication app(argc, argv);
    return runHandlerCommandLine(app);
}
