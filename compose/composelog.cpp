/*
 * Holds the one definition of the category that the header declares.
 */
#include "compose/composelog.h"

Q_LOGGING_CATEGORY(lcCompose, "paxendo.compose")
