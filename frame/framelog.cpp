/*
 * Defines, once for the program, the category that the header only declares.
 */
#include "frame/framelog.h"

Q_LOGGING_CATEGORY(lcFrame, "paxendo.frame")
