#pragma once

#include <QLoggingCategory>

// The messages of data/, in the category "paxendo.data", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.data.warning=false").
Q_DECLARE_LOGGING_CATEGORY(lcData)
