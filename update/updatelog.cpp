/*
 * Defines, in one place, the logging category that the header declares.
 */
#include "update/updatelog.h"

Q_LOGGING_CATEGORY(lcUpdate, "paxendo.update")
