#include "compose/newcontententry.h"

#include "data/settingskeys.h"
#include "data/sitedb.h"
#include "frame/entryrow.h"

#include <QFileInfo>

const QString categorySite = QStringLiteral("Paxendo");

namespace {

const QString adultCategory = QStringLiteral("성인");

QString baseNameOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.completeBaseName();
    QString trimmed = path;
    while (trimmed.size() > 1
        && (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\'))))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

} // namespace

QString newEntryTitle(const QString &path)
{
    return SettingsKeys::titleHeader.read().simplified() + baseNameOf(path)
        + SettingsKeys::titleFooter.read().simplified();
}

bool isAdultCategory(const QString &cateName)
{
    return cateName.contains(adultCategory);
}

bool isAdultMainCategory(const QString &mainCateName)
{
    return mainCateName == adultCategory;
}

QSharedPointer<CONTENT_DATA> newContentEntry(const QString &path)
{
    auto content = newContentRecord();
    content->title = newEntryTitle(path);

    const SiteDB *db = SiteDB::instance();
    content->mainCateName = SettingsKeys::mainCateOfNewEntry.read();
    db->mainCategoryCode(categorySite, content->mainCateName, content->mainCateCode);
    content->subCateName = SettingsKeys::subCateOfNewEntry.read();
    db->subCategoryCode(
        categorySite, content->mainCateName, content->subCateName, content->subCateCode);

    content->isAdult = isAdultMainCategory(content->mainCateName)
        || isAdultCategory(content->subCateName) || SettingsKeys::isAdult.read();
    content->titleBold = SettingsKeys::titleBold.read();
    content->titleColorIndex = SettingsKeys::titleColor.read();
    content->path = path;
    return content;
}

void appendContentHeader(CONTENT_DATA &content)
{
    if (SettingsKeys::contentHeaderCheck.read())
        content.description += SettingsKeys::contentHeader.read();
}
