#pragma once

// What the agent's process sets up before it opens anything.
namespace AgentProcess {

// Files the agent creates are owner-only: the queue, its journals, the spool.
void restrictNewFiles();
// Whether a display is there to show the progress window on.
bool hasDisplay();

} // namespace AgentProcess
