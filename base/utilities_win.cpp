#include "base/utilities.h"

#include <QDir>
#include <QFileInfo>

#include <qt_windows.h>
#include <shellapi.h>

bool launchElevated(const QString &path, const QString &parameters)
{
    // Vista and later ask for elevation; the started program runs in its own folder.
    OSVERSIONINFOW version {};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma warning(suppress : 4996)
    GetVersionExW(&version);
    const bool elevate
        = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5;

    const QFileInfo info(path);
    const std::wstring file = info.fileName().toStdWString();
    const std::wstring directory = QDir::toNativeSeparators(info.absolutePath()).toStdWString();
    const std::wstring arguments = parameters.toStdWString();

    SHELLEXECUTEINFOW execute {};
    execute.cbSize = sizeof(execute);
    execute.fMask = SEE_MASK_NOCLOSEPROCESS;
    execute.lpVerb = elevate ? L"runas" : L"open";
    execute.lpFile = file.c_str();
    execute.lpParameters = arguments.c_str();
    execute.lpDirectory = directory.c_str();
    execute.nShow = SW_SHOW;
    if (!ShellExecuteExW(&execute))
        return false;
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
    for (; process; process &= process - 1)
        ++count;
    return count;
}
