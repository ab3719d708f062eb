#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The scheme that hovlink handles, and the name it registers under.
extern const QString handlerScheme;
extern const QString handlerDisplayName;

// The updater's parameters when hovlink hands over to it: "/WEB" and the
// program's own arguments (without the program path), each quoted, so that
// the updater can start it again the same way.
QString updaterParameters(const QStringList &arguments);

// hovlink's command line: --register, --unregister, a URL, or the usage text.
// Returns the exit code; help and unknown options end the process in the parser.
int runHandlerCommandLine(const QCoreApplication &app);
