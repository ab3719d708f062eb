#include "engines/agentengineplugin.h"

#include "engines/agentengine.h"

QObject *AgentEnginePlugin::createEngine()
{
    return new AgentEngine;
}
