#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QSettings;

// The scheme that hovlink handles, and the name it registers under.
extern const QString handlerScheme;
extern const QString handlerDisplayName;

// The updater's parameters when hovlink hands over to it: "/WEB" and the
// program's own arguments (without the program path), each quoted, so that
// the updater can start it again the same way.
QString updaterParameters(const QStringList &arguments);

// hovlink's command line: --register, --unregister, or else the version check
// (with the store's update settings) and then a URL or the usage text. A URL
// that is refused is logged and nothing else is done. Returns the exit code;
// help and unknown options end the process in the parser.
int runHandlerCommandLine(const QCoreApplication &app, QSettings &settings);
