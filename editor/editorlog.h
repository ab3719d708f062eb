#pragma once

#include <QLoggingCategory>

// The messages of editor/, in the category "paxendo.editor", so that one
// subsystem's messages can be turned on or off alone
// (QT_LOGGING_RULES="paxendo.editor.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
