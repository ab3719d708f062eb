#pragma once

#include <QLoggingCategory>

// The messages of engines/, in the category "paxendo.engine", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.engine.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
