#include "agent/agentprocess.h"

namespace AgentProcess {

// The user's profile folders are the user's own already.
void restrictNewFiles() { }

// No signal: a write past a quota fails by itself.
void failWritesPastSizeLimit() { }

// Handles are bounded by memory, not by a per-process count.
int openFileLimit()
{
    return 1 << 20;
}

bool hasDisplay()
{
    return true;
}

// Widgets on Windows paint without OpenGL already.
void paintWithoutOpenGl() { }

} // namespace AgentProcess
