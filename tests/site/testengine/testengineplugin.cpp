/*
 * Makes a new TestEngine, without a parent, on each call.
 */
#include "tests/site/testengine/testengineplugin.h"

#include "tests/site/testengine/testengine.h"

QObject *TestEnginePlugin::createEngine()
{
    return new TestEngine;
}
