#include "agent/agentprocess.h"

namespace AgentProcess {

// The user's profile folders are the user's own already.
void restrictNewFiles() { }

bool hasDisplay()
{
    return true;
}

// Widgets on Windows paint without OpenGL already.
void paintWithoutOpenGl() { }

} // namespace AgentProcess
