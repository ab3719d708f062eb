// uploadagent: the resident program of a user that owns every upload. The
// upload engine hands it the jobs; it keeps them in its queue and sends the
// files to the site's tus endpoint, showing their progress when a display is there.
#include "agent/agentmain.h"
#include "agent/agentprocess.h"
#include "data/settingskeys.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    AgentProcess::restrictNewFiles();
    QCoreApplication app(argc, argv);
    initSettingsStore();
    return runAgent(nullptr);
}
