#pragma once

#include <QJsonObject>
#include <QStringList>

#include <functional>

class UploadScheduler;

// What a shown window reports of itself to the agent's "status" answer.
using WindowReport = std::function<QJsonObject()>;
// Shows the progress window of the scheduler, with what the seller must be
// told of the start (spooled jobs refused), and returns its report.
using WindowFactory
    = std::function<WindowReport(UploadScheduler *scheduler, const QStringList &notices)>;

// The agent without its window: takes the instance lock, opens the queue,
// takes in the spool and listens. The factory, when given, makes the
// progress window before the event loop runs. At the end of the session the
// transfers stop and their offsets are written. Returns the exit code.
int runAgent(const WindowFactory &showWindow);
