/*
 * Defines the one category object that the header declares.
 */
#include "engines/enginelog.h"

Q_LOGGING_CATEGORY(lcEngine, "paxendo.engine")
