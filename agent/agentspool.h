#pragma once

#include <QStringList>

struct AgentJob;

// The jobs that could not be handed to the agent, each in an owner-only file
// of the spool folder until the agent's next start takes it into its queue
// and removes the file.
namespace AgentSpool {

// False when the job could not be written.
bool put(const AgentJob &job);
// The spooled files, oldest first (at most 1000 at a time).
QStringList pending();
bool read(const QString &path, AgentJob &job);

} // namespace AgentSpool
