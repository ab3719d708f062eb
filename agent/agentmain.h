#pragma once

#include "agent/agentserver.h"

#include <QStringList>

#include <functional>

class UploadScheduler;

// Makes the progress window of the scheduler, with what the seller must be
// told of the start (spooled jobs refused); shown at once unless hidden.
using WindowFactory = std::function<AgentWindow(
    UploadScheduler *scheduler, const QStringList &notices, bool hidden)>;

// The agent without its window: takes the instance lock, opens the queue,
// takes in the spool and listens. The factory, when given, makes the
// progress window before the event loop runs. When another agent of the
// user runs, asks it to show its window and returns 0. Started at login
// (autostarted), it ends at once when nothing is left to send, and keeps its
// window hidden otherwise. At the end of the session the transfers stop and
// their offsets are written. Returns the exit code.
int runAgent(const WindowFactory &makeWindow, bool autostarted);
