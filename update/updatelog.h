#pragma once

#include <QLoggingCategory>

// The messages of update/, in the category "paxendo.update", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.update.warning=false").
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
