#include "app/startup.h"

#include <QSharedMemory>

#include <windows.h>

namespace Startup {

// The embedded browser keeps its sandbox on Windows.
void prepareWebEngineSandbox() { }

// A named section vanishes with the last process that has it open.
void releaseStaleSegment(QSharedMemory &segment)
{
    Q_UNUSED(segment)
}

// Windows groups a program's windows by its executable.
void setWindowClass(const QString &name)
{
    Q_UNUSED(name)
}

WId findTopLevelWindow(const QString &title)
{
    return WId(FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.utf16())));
}

void activateTopLevelWindow(WId window)
{
    const HWND handle = HWND(window);
    BringWindowToTop(handle);
    SetActiveWindow(handle);
    SetForegroundWindow(handle);
    ShowWindow(handle, SW_SHOWNORMAL);
    UpdateWindow(handle);
}

} // namespace Startup
