#include "frame/desktopidentity.h"

namespace DesktopIdentity {

// Windows groups a program's windows by its executable.
void setWindowClass(const QString &name)
{
    Q_UNUSED(name)
}

} // namespace DesktopIdentity
