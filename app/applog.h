#pragma once

#include <QLoggingCategory>

// The messages of app/, in the category "paxendo.app", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.app.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcApp)
