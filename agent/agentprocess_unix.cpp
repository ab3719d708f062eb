#include "agent/agentprocess.h"

#include <QByteArray>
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

void paintWithoutOpenGl()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}

} // namespace AgentProcess
