/*
 * Makes a new TestEngine, without a parent, on each call.
 */
#include "tests/site/testengine/sitetestengineplugin.h"

#include "tests/site/testengine/testengine.h"

QObject *SiteTestEnginePlugin::createEngine()
{
    return new TestEngine;
}
