/*
 * Adjusts process-wide state (umask, signal handling, environment) and reads the open-file limit
 * and the display variables on Unix.
 */
#include "agent/agentprocess.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace AgentProcess {

void restrictNewFiles()
{
    ::umask(077);
}

void failWritesPastSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

int openFileLimit()
{
    rlimit limit {};
    // An unreadable or unlimited limit counts as 1048576, which also caps the result below and
    // keeps the cast within int; a soft limit of 1024 gives 1024.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return int(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void paintWithoutOpenGl()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}

} // namespace AgentProcess
