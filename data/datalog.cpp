/*
 * Holds the single definition of the category that data/ logs through.
 */
#include "data/datalog.h"

Q_LOGGING_CATEGORY(lcData, "paxendo.data")
