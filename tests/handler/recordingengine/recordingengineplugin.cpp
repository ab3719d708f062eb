/*
 * Makes a new RecordingEngine, without a parent, on each call.
 */
#include "tests/handler/recordingengine/recordingengineplugin.h"

#include "tests/handler/recordingengine/recordingengine.h"

QObject *RecordingEnginePlugin::createEngine()
{
    return new RecordingEngine;
}
