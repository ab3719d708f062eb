// hovlink: the handler of paxendoupload:// URLs.
#include "base/programcommandline.h"
#include "base/qttranslation.h"
#include "data/settingskeys.h"
#include "handler/handlercommandline.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

// Only the installer dialog needs windows, so hovlink runs on a core
// application: its libraries for windows are never started for a URL, for
// --help or for the registration, and it works without a display (over SSH,
// from a script or a package's install step). When the site offers a newer
// installer, the core application ends and the widget application for its
// dialog is made from the same arguments.
int main(int argc, char *argv[])
{
    ProgramCommandLine commandLine(QStringLiteral("hovlink"),
        handlerDisplayName
            + QStringLiteral(": 웹 페이지의 %1:// 주소를 처리합니다.").arg(handlerScheme));
    describeHandlerCommandLine(commandLine);
    if (const std::optional<int> answered
        = commandLine.answer(ProgramCommandLine::arguments(argc, argv)))
        return *answered;
    // hovlink's lines are its transcript, read as written by people and by
    // the scripts that call it; the categories only choose which lines are
    // written. QT_MESSAGE_PATTERN still overrides this.
    qSetMessagePattern(QStringLiteral("%{message}"));
    initSettingsStore();
    QSettings settings;
    HandlerRun run;
    {
        const QCoreApplication app(argc, argv);
        QTranslator translator;
        installQtTranslation(translator);
        run = runHandlerCommandLine(commandLine.parser(), settings);
    }
    if (run.installer)
        return showInstallerWindow(argc, argv, run);
    if (!run.notice.isEmpty())
        showNotice(argc, argv, run.notice);
    return run.exitCode;
}
