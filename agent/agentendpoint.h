#pragma once

#include <QString>

// Where the agent of a user is found: its local socket in the user's runtime
// folder, its instance lock beside it, and the spool folder in which jobs
// wait that could not be handed to it.
namespace AgentEndpoint {

QString socketPath();
QString lockPath();
QString spoolFolder();
// The agent program: PAXENDO_UPLOAD_AGENT, or "uploadagent" beside the running program.
QString programPath();

} // namespace AgentEndpoint
