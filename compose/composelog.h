#pragma once

#include <QLoggingCategory>

// The messages of compose/, in the category "paxendo.compose", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.compose.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcCompose)
