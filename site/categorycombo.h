#pragma once

#include "data/sitedb.h"

#include <QString>

class QComboBox;

// Fills the category combo boxes from the category database: one item per
// category, its name as text and its site code as Qt::UserRole data. The combo
// box is cleared first.
namespace CategoryCombo {

void fillMain(QComboBox *combo, const QString &site, const SiteDB &db = *SiteDB::instance());
void fillSub(QComboBox *combo, const QString &site, const QString &mainCategory,
    const SiteDB &db = *SiteDB::instance());

} // namespace CategoryCombo
