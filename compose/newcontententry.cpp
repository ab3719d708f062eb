/*
 * Builds entry records from paths and stored settings. NewEntryDefaults::read() gathers the
 * settings and looks up the category codes once, and newContentEntry() copies them into a fresh
 * record with a title made from the path. appendContentHeader() is a separate, later step, and the
 * adult checks work on category names alone.
 */
#include "compose/newcontententry.h"

#include "data/settingskeys.h"
#include "data/sitedb.h"
#include "frame/entryrow.h"

#include <QFileInfo>
#include <QSettings>

const QString categorySite = QStringLiteral("Paxendo");

namespace {

const QString adultCategory = QStringLiteral("성인");

QString baseNameOf(const QString &path)
{
    // Asks the file system, so a path that does not exist is treated like a folder. "a.b.mkv" as a
    // file gives "a.b"; a folder of that name keeps it whole.
    const QFileInfo info(path);
    if (info.isFile())
        return info.completeBaseName();
    // QFileInfo gives an empty name for a path ending in a slash, so "/x/y/" is cut to "/x/y" and
    // gives "y". A lone "/" is kept and gives an empty name.
    QString trimmed = path;
    while (trimmed.size() > 1
        && (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\'))))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

QString titleOf(const QString &path, const QString &header, const QString &footer)
{
    return header + baseNameOf(path) + footer;
}

} // namespace

QString newEntryTitle(const QString &path)
{
    const QSettings store;
    return titleOf(path, SettingsKeys::titleHeader.read(store).simplified(),
        SettingsKeys::titleFooter.read(store).simplified());
}

bool isAdultCategory(const QString &cateName)
{
    return cateName.contains(adultCategory);
}

bool isAdultMainCategory(const QString &mainCateName)
{
    return mainCateName == adultCategory;
}

NewEntryDefaults NewEntryDefaults::read()
{
    const QSettings store;
    NewEntryDefaults defaults;
    defaults.titleHeader = SettingsKeys::titleHeader.read(store).simplified();
    defaults.titleFooter = SettingsKeys::titleFooter.read(store).simplified();
    const SiteDB *db = SiteDB::instance();
    defaults.mainCateName = SettingsKeys::mainCateOfNewEntry.read(store);
    db->mainCategoryCode(categorySite, defaults.mainCateName, defaults.mainCateCode);
    defaults.subCateName = SettingsKeys::subCateOfNewEntry.read(store);
    // The sub category is looked up under the main category's name, so that name must be read
    // first.
    db->subCategoryCode(
        categorySite, defaults.mainCateName, defaults.subCateName, defaults.subCateCode);
    // The stored flag can only add to what the categories say: an adult category makes the entry
    // adult even with the flag off.
    defaults.isAdult = isAdultMainCategory(defaults.mainCateName)
        || isAdultCategory(defaults.subCateName) || SettingsKeys::isAdult.read(store);
    defaults.titleBold = SettingsKeys::titleBold.read(store);
    defaults.titleColorIndex = SettingsKeys::titleColor.read(store);
    return defaults;
}

QSharedPointer<CONTENT_DATA> newContentEntry(const QString &path, const NewEntryDefaults &defaults)
{
    auto content = newContentRecord();
    content->title = titleOf(path, defaults.titleHeader, defaults.titleFooter);
    content->mainCateName = defaults.mainCateName;
    content->mainCateCode = defaults.mainCateCode;
    content->subCateName = defaults.subCateName;
    content->subCateCode = defaults.subCateCode;
    content->isAdult = defaults.isAdult;
    content->titleBold = defaults.titleBold;
    content->titleColorIndex = defaults.titleColorIndex;
    content->path = path;
    return content;
}

QSharedPointer<CONTENT_DATA> newContentEntry(const QString &path)
{
    return newContentEntry(path, NewEntryDefaults::read());
}

void appendContentHeader(CONTENT_DATA &content, const QSettings &store)
{
    // Each call appends again, so it must run once per entry.
    if (SettingsKeys::contentHeaderCheck.read(store))
        content.description += SettingsKeys::contentHeader.read(store);
}

void appendContentHeader(CONTENT_DATA &content)
{
    appendContentHeader(content, QSettings());
}
