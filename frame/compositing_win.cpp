#include "frame/compositing.h"

// The desktop window manager composes every window since Windows 8.
bool compositingManagerRuns()
{
    return true;
}
