#pragma once

#include <QString>
#include <QtGlobal>

// Where the agent of a user is found: its local socket in a folder only the
// user can enter, its instance lock beside its queue, and the spool folder in
// which jobs wait that could not be handed to it.
namespace AgentEndpoint {

// The folder of the socket: $XDG_RUNTIME_DIR when it is a folder of the
// user's own that only the user can enter; otherwise (unset, or another
// user's after "su" or in cron) ".paxendo-runtime" in the home folder, made
// 0700. Never a shared folder: empty with a reason when the folder found is
// not the user's own or not owner-only.
QString runtimeFolder(QString &reason);
// The socket in that folder, or empty with the reason.
QString socketPath(QString &reason);
// Beside the queue, so that two agents of one home never work the same
// queue, whatever runtime folders their sessions have.
QString lockPath();
QString spoolFolder();
// The log of an agent the engine started: "uploadagent.log" in the user's local application-data
// folder.
QString logPath();
// The agent program: PAXENDO_UPLOAD_AGENT, or "uploadagent" beside the running program.
QString programPath();
// Whether the process at the other end of a connected local socket runs as
// this process's user; false with a reason naming the other user otherwise.
bool isOwnPeer(qintptr descriptor, QString &reason);

} // namespace AgentEndpoint
