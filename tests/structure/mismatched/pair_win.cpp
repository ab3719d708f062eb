#include "pair.h"

int count()
{
    return 1;
}

// The fault the check finds: a new overload, not the declared function.
int lengthOf(int value)
{
    return value > 0 ? 1 : 0;
}
