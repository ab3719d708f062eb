#include "resources/paxendoresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace.
static bool registerTree()
{
    Q_INIT_RESOURCE(paxendo);
    Q_INIT_RESOURCE(assets);
    return true;
}

void initPaxendoResources()
{
    static const bool registered = registerTree();
    Q_UNUSED(registered)
}
