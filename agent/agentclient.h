#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct AgentJob;

// The caller's side of the agent's local socket: one JSON request, one JSON
// answer, with a bound on the whole exchange. Nothing is sent before the
// listener is known to run as the caller's own user.
namespace AgentClient {

// Starts the agent program, detached, without waiting for it to listen.
bool launchAgent(QString &reason);
// Sends the request; the answer, or an empty object with a reason.
QJsonObject request(const QJsonObject &command, int timeoutMs, QString &reason);
// Hands the job over, in parts when it is large, and returns once the agent
// has committed all of it to its queue. Starts the agent (detached) when none
// answers. False with a reason when the agent is not reached within
// timeoutMs, or then falls silent that long: it answers every part and
// tells its progress while it stores a big job, so a slow disk never ends
// the wait while the agent still works.
bool submit(const AgentJob &job, int timeoutMs, QString &reason);

} // namespace AgentClient
