/*
 * Each request first calls sendSpooledJobs(), then returns a newly allocated engine.
 */
#include "engines/agentengineplugin.h"

#include "engines/agentengine.h"

QObject *AgentEnginePlugin::createEngine()
{
    AgentEngine::sendSpooledJobs();
    return new AgentEngine;
}
