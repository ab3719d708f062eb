#pragma once

#include <QLoggingCategory>

// The messages of handler/, in the category "paxendo.handler", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.handler.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcHandler)
