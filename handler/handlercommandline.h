#pragma once

#include "update/versioncheck.h"

#include <QString>
#include <QStringList>

#include <optional>

class ProgramCommandLine;
class QCommandLineParser;
class QSettings;

// The scheme that hovlink handles, and the name it registers under.
extern const QString handlerScheme;
extern const QString handlerDisplayName;

// The updater's parameters when hovlink hands over to it: "/WEB" and the
// program's own arguments (without the program path), each quoted, so that
// the updater can start it again the same way.
QString updaterParameters(const QStringList &arguments);

// What hovlink's command line came to: the exit code, or the newer installer
// whose dialog is still to be shown (it needs the widget application), and
// what the seller must be told (a failed resume, an updater that could not
// start, a newer version to get from the package manager).
struct HandlerRun {
    int exitCode = 0;
    std::optional<VersionCheck::Installer> installer;
    QString url; // handled after the installer dialog when the installer could not start
    QString notice;
};

// hovlink's own options (--register, --unregister) and its url argument.
void describeHandlerCommandLine(ProgramCommandLine &commandLine);

// What hovlink does with its parsed command line: --register, --unregister,
// or else the version check (with the store's update settings) and then a
// URL or the usage text. A URL that is refused is logged and nothing else is
// done. Nothing here needs a window; help, version and unknown options were
// answered before the application object was made.
HandlerRun runHandlerCommandLine(const QCommandLineParser &parser, QSettings &settings);

// The installer dialog on a widget application made from argc and argv, once
// the core application is gone: exit code 0 once it ended, 1 when there is no
// window system to show it on (with a message that says so). When the
// installer could not be started, the URL is handled after all.
int showInstallerWindow(int &argc, char **argv, const HandlerRun &run);

// The notice for the seller, printed on the error output and, when a window
// system is there, shown in an alert.
void showNotice(int &argc, char **argv, const QString &notice);
