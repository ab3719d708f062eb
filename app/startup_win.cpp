#include "app/startup.h"

#include <windows.h>

namespace Startup {

// The embedded browser keeps its sandbox on Windows.
void prepareWebEngineSandbox() { }

// On Windows the web views keep their composition through ANGLE.
void prepareWebComposition() { }

WId findTopLevelWindow(const QString &title, qint64 pid)
{
    const HWND window = FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.utf16()));
    DWORD owner = 0;
    if (window && pid > 0 && (!GetWindowThreadProcessId(window, &owner) || qint64(owner) != pid))
        return 0;
    return WId(window);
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
