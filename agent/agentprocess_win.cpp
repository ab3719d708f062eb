#include "agent/agentprocess.h"

namespace AgentProcess {

// The user's profile folders are the user's own already.
void restrictNewFiles() { }

bool hasDisplay()
{
    return true;
}

} // namespace AgentProcess
