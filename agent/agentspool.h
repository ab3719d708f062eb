#pragma once

#include <QString>
#include <QStringList>

struct AgentJob;

// The jobs that could not be handed to the agent, each in an owner-only file
// of the spool folder until the agent's next start takes it into its queue
// and removes the file. A file that is no such job is moved to "refused/"
// with a text file of the reason beside it, so it neither blocks the others
// nor comes back at every start.
namespace AgentSpool {

// False when the job could not be written.
bool put(const AgentJob &job);
// The spooled files, oldest first.
QStringList pending();
// Reads a spooled job without following a link and without waiting on a
// device or a pipe: a regular file of the user's own, owner-only, at most
// AgentJob::maxFileBytes. False with a reason otherwise.
bool read(const QString &path, AgentJob &job, QString &reason);
// Moves the file to "refused/" with its reason; false when that failed.
bool refuse(const QString &path, const QString &reason);

} // namespace AgentSpool
