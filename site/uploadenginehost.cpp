/*
 * Holds the part of the host that needs no platform calls: the class id of the site's engine and
 * the folders to search for plugins.
 */
#include "site/uploadenginehost.h"

#include "data/siteconfig.h"

#include <QCoreApplication>
#include <QDir>

QString paxendoUploadEngineClassId()
{
    return QStringLiteral("{734D67B3-9BD8-49eb-B49F-44306A015DC6}");
}

UploadEngineHost::UploadEngineHost(QObject *parent)
    : QObject(parent)
{
}

UploadEngineHost::~UploadEngineHost() = default;

QStringList UploadEngineHost::engineFolders()
{
    // The search stops at the first match, so an engine beside the program wins over one in the
    // configured folder.
    QStringList folders {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("engines"))
    };
    const QString configured = SiteConfig::current().engineFolder();
    if (!configured.isEmpty())
        folders.append(configured);
    return folders;
}
