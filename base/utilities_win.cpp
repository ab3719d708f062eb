/*
 * Starts programs elevated and describes the system through direct Win32 calls, with no state kept
 * between them.
 */
#include "base/utilities.h"

#include <QDir>
#include <QFileInfo>

#include <qt_windows.h>
#include <shellapi.h>

bool launchElevated(const QString &path, const QString &parameters)
{
    // Every Windows that Qt 5.15 runs on (7 and later) asks for elevation
    // through "runas"; the started program runs in its own folder.
    const QFileInfo info(path);
    // These strings need names of their own: the structure below holds bare pointers into them,
    // which must stay valid until ShellExecuteExW returns.
    const std::wstring file = info.fileName().toStdWString();
    const std::wstring directory = QDir::toNativeSeparators(info.absolutePath()).toStdWString();
    const std::wstring arguments = parameters.toStdWString();

    SHELLEXECUTEINFOW execute {};
    execute.cbSize = sizeof(execute);
    execute.fMask = SEE_MASK_NOCLOSEPROCESS;
    execute.lpVerb = L"runas";
    execute.lpFile = file.c_str();
    execute.lpParameters = arguments.c_str();
    execute.lpDirectory = directory.c_str();
    execute.nShow = SW_SHOW;
    if (!ShellExecuteExW(&execute))
        return false;
    // The mask above asks for this handle, so closing it falls to this function; it can be null
    // even on success, when no new process was launched.
    if (execute.hProcess)
        CloseHandle(execute.hProcess);
    return true;
}

bool hasWindowSystem()
{
    return true;
}

int usableCpuCount()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    int count = 0;
    // Each step clears the lowest set bit, so 1101 goes to 1100, 1000 and 0, and the count is 3.
    for (; process; process &= process - 1)
        ++count;
    return count;
}
