#include "agent/agentprocess.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace AgentProcess {

namespace {

    // Runs on a thread of its own: the quit is queued to the event loop,
    // which has a few seconds before the system ends the process.
    BOOL WINAPI onControl(DWORD)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return TRUE;
    }

} // namespace

// The user's profile folders are the user's own already.
void restrictNewFiles() { }

void quitOnTerminate()
{
    SetConsoleCtrlHandler(onControl, TRUE);
}

// Handles are bounded by memory, not by a per-process count.
int openFileLimit()
{
    return 1 << 20;
}

bool hasDisplay()
{
    return true;
}

// Widgets on Windows paint without OpenGL already.
void paintWithoutOpenGl() { }

} // namespace AgentProcess
