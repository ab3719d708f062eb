/*
 * Supplies both functions; lengthOf() gives 1 above zero, otherwise 0.
 */
#include "pair.h"

int count()
{
    return 1;
}

int lengthOf(long value)
{
    return value > 0 ? 1 : 0;
}
