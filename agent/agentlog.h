#pragma once

#include <QLoggingCategory>
#include <QString>

// The agent's messages: the program, its socket and its queue.
Q_DECLARE_LOGGING_CATEGORY(lcAgent)
// The transfers: lookups of the site, the files sent, their retries.
Q_DECLARE_LOGGING_CATEGORY(lcAgentUpload)

// The agent's own log, which a user can send along with a question: every
// message of the process, through Qt's logging, goes to a file of at most
// capBytes with keptFiles older ones beside it, and to the standard error as
// well. Upload keys are never logged.
namespace AgentLog {

constexpr qint64 capBytes = 5 * 1024 * 1024;
constexpr int keptFiles = 2;

// "logs" in the user's local application-data folder (owner-only).
QString folder();
// Makes the folder, owner-only; false when it cannot.
bool ensureFolder();
// "uploadagent.log" in it.
QString path();
enum class Echo { StandardError, None };
// Sends the messages of the process to the log from now on, and repeats
// them on the standard error unless told not to; false with the reason when
// the file cannot be opened (they then go to the standard error only).
bool install(QString &error, Echo echo = Echo::StandardError);

} // namespace AgentLog
