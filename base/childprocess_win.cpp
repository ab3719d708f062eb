#include "base/childprocess.h"

#include <QDir>

#include <algorithm>
#include <memory>
#include <vector>

#include <windows.h>

namespace {

// The child may inherit exactly the standard handles that Qt made
// inheritable for it: CreateProcess otherwise hands over every inheritable
// handle of the process. The list lives in the STARTUPINFOEX that replaces
// Qt's STARTUPINFO until CreateProcess returns, which follows the modifier
// at once.
struct HandleList {
    STARTUPINFOEXW info {};
    std::vector<HANDLE> handles;
    std::unique_ptr<char[]> attributes;

    void apply(QProcess::CreateProcessArguments *args)
    {
        handles.clear();
        const STARTUPINFOW *original = args->startupInfo;
        if (original->dwFlags & STARTF_USESTDHANDLES) {
            for (const HANDLE handle :
                { original->hStdInput, original->hStdOutput, original->hStdError }) {
                if (handle && handle != INVALID_HANDLE_VALUE
                    && std::find(handles.begin(), handles.end(), handle) == handles.end())
                    handles.push_back(handle);
            }
        }
        if (handles.empty()) {
            // Nothing to hand over: no handle is inherited at all.
            args->inheritHandles = FALSE;
            return;
        }
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.reset(new char[size]);
        auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.get());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)
            || !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                handles.data(), handles.size() * sizeof(HANDLE), nullptr, nullptr))
            return;
        info.StartupInfo = *original;
        info.StartupInfo.cb = sizeof(info);
        info.lpAttributeList = list;
        args->startupInfo = &info.StartupInfo;
        args->flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
};

} // namespace

ChildProcess::ChildProcess(QObject *parent)
    : QProcess(parent)
{
    auto list = std::make_shared<HandleList>();
    setCreateProcessArgumentsModifier(
        [list](QProcess::CreateProcessArguments *args) { list->apply(args); });
}

// Not called on Windows; the modifier above does the work.
void ChildProcess::setupChildProcess() { }

// QProcess::startDetached passes its arguments through the modifier too.
bool ChildProcess::launchDetached(const Detached &start, qint64 *pid)
{
    ChildProcess process;
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    process.setWorkingDirectory(start.workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    const QString output = start.outputFile.isEmpty() ? QProcess::nullDevice() : start.outputFile;
    process.setStandardOutputFile(output, QIODevice::Append);
    process.setStandardErrorFile(output, QIODevice::Append);
    return process.startDetached(pid);
}
