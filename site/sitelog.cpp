/*
 * Defines the logging category that the header declares; rules that filter messages match it by
 * this name.
 */
#include "site/sitelog.h"

Q_LOGGING_CATEGORY(lcSite, "paxendo.site")
