#include "base/utilities.h"

#include "base/childprocess.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <sched.h>

bool launchElevated(const QString &path, const QString &parameters)
{
    // No elevation verb here: the program starts detached in its own folder,
    // with the arguments it would have read from the Windows command line.
    const QFileInfo info(path);
    return ChildProcess::launchDetached(
        { info.absoluteFilePath(), splitCommandLine(parameters), info.absolutePath(), QString() });
}

bool hasWindowSystem()
{
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

int usableCpuCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return std::max(1, QThread::idealThreadCount());
    return std::max(1, CPU_COUNT(&allowed));
}
