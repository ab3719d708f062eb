/*
 * Defines the category object that the header only declares.
 */
#include "app/applog.h"

Q_LOGGING_CATEGORY(lcApp, "paxendo.app")
