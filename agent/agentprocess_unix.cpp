#include "agent/agentprocess.h"

#include <QtGlobal>

#include <sys/stat.h>

namespace AgentProcess {

void restrictNewFiles()
{
    ::umask(077);
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace AgentProcess
