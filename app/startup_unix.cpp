#include <QByteArray>

#include <unistd.h>

namespace Startup {

// Chromium refuses to start its sandbox as root; only then, as in a CI run,
// the embedded browser runs without it. Users' processes keep the sandbox.
void prepareWebEngineSandbox()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace Startup
