/*
 * Builds the updater's path with backslashes: C:/App gives C:\App\Updater.exe.
 */
#include "update/versioncheck.h"

QString VersionCheck::updaterPath(const QString &programFolder)
{
    QString folder = programFolder;
    // One arg() call fills both places, so a "%2" in the folder stays literal.
    return QStringLiteral("%1\\%2").arg(
        folder.replace(QLatin1Char('/'), QLatin1Char('\\')), QStringLiteral("Updater.exe"));
}
