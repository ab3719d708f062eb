/*
 * With effective user id 0, constructing the object sets an environment variable for the whole
 * process.
 */
#include "tests/common/webenginesandbox.h"

#include <QByteArray>

#include <unistd.h>

WebEngineSandbox::WebEngineSandbox()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
