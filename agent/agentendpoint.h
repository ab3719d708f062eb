#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Where the agent of a user is found: its local socket in a folder only the
// user can enter, its instance lock beside its queue, and the spool folder in
// which jobs wait that could not be handed to it.
namespace AgentEndpoint {

// The folders of the socket, the one clients try first at the head:
// $XDG_RUNTIME_DIR when it is a folder of the user's own that only the user
// can enter, and ".paxendo-runtime" in the home folder (made 0700), which
// the user's sessions without such a runtime folder (ssh, "su", cron) share.
// Never a shared folder: empty with a reason when neither is the user's own
// and owner-only.
QStringList socketFolders(QString &reason);
// The first of them, or empty with the reason.
QString runtimeFolder(QString &reason);
// The socket in each of those folders; the agent listens on all, a client
// connects to the first that answers.
QStringList socketPaths(QString &reason);
QString socketPath(QString &reason);
// Beside the queue, so that two agents of one home never work the same
// queue, whatever runtime folders their sessions have.
QString lockPath();
// The lock when the queue's folder cannot be written: in the cache folder,
// where the queue moves then too (UploadQueue::open).
QString fallbackLockPath();
QString spoolFolder();
// The agent program: PAXENDO_UPLOAD_AGENT, or "uploadagent" beside the running program.
QString programPath();
// Whether the process at the other end of a connected local socket runs as
// this process's user; false with a reason naming the other user otherwise.
bool isOwnPeer(qintptr descriptor, QString &reason);

} // namespace AgentEndpoint
