/*
 * Defines the category that the handler's messages are logged under.
 */
#include "handler/handlerlog.h"

Q_LOGGING_CATEGORY(lcHandler, "paxendo.handler")
