/*
 * Fills combo boxes straight from the category queries, through one shared callback that appends
 * each reported category as an item.
 */
#include "site/categorycombo.h"

#include <QComboBox>

namespace {

SiteDB::CategoryCallback appendTo(QComboBox *combo)
{
    return [combo](const QString &name, const QString &code) { combo->addItem(name, code); };
}

} // namespace

namespace CategoryCombo {

void fillMain(QComboBox *combo, const QString &site, const SiteDB &db)
{
    // A site without categories thus leaves the box empty.
    combo->clear();
    db.mainCategories(site, appendTo(combo));
}

void fillSub(QComboBox *combo, const QString &site, const QString &mainCategory, const SiteDB &db)
{
    combo->clear();
    db.subCategories(site, mainCategory, appendTo(combo));
}

} // namespace CategoryCombo
