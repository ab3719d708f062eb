/*
 * Creates the engine without a parent, so it belongs to the caller; UploadEngineHost keeps it in a
 * unique_ptr.
 */
#include "site/referenceengine/referenceengineplugin.h"

#include "site/referenceengine/referenceengine.h"

QObject *ReferenceEnginePlugin::createEngine()
{
    return new ReferenceEngine;
}
