#include "resources/paxendoresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace.
static bool registerTree()
{
    Q_INIT_RESOURCE(paxendo);
    return true;
}

void initPaxendoResources()
{
    static const bool registered = registerTree();
    Q_UNUSED(registered)
}
