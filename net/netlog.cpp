/*
 * Defines the category once; files that log include the header.
 */
#include "net/netlog.h"

Q_LOGGING_CATEGORY(lcNet, "paxendo.net")
