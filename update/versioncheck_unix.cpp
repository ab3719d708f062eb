/*
 * Joins the updater's file name to the program folder without checking that it exists.
 */
#include "update/versioncheck.h"

#include <QDir>

QString VersionCheck::updaterPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Updater"));
}
