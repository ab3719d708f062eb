#pragma once

#include <QLoggingCategory>

// The messages of site/, in the category "paxendo.site", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.site.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcSite)
