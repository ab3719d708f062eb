#pragma once

#include <QLoggingCategory>

// The network layer's messages: "paxendo.net".
Q_DECLARE_LOGGING_CATEGORY(lcNet)
