#pragma once

#include <QLoggingCategory>

// The messages of frame/, in the category "paxendo.frame", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.frame.warning=false").
Q_DECLARE_LOGGING_CATEGORY(lcFrame)
