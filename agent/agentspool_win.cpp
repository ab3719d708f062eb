#include "agent/agentspool.h"

#include "agent/agentjob.h"

#include <QDir>

#include <windows.h>

namespace AgentSpool {

// The profile's folders are the user's own; what is refused here is a link
// (a reparse point), a device or pipe, and a file over the bound.
bool read(const QString &path, AgentJob &job, QString &reason)
{
    const HANDLE file = CreateFileW(
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = QStringLiteral("파일을 열 수 없습니다 (오류 %1)").arg(GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    LARGE_INTEGER size {};
    QByteArray bytes;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        reason = QStringLiteral("보통 파일이 아닙니다");
    else if (!GetFileSizeEx(file, &size) || size.QuadPart > AgentJob::maxFileBytes)
        reason = QStringLiteral("파일이 너무 큽니다 (%1바이트)").arg(size.QuadPart);
    else {
        bytes.resize(int(size.QuadPart));
        DWORD got = 0;
        if (!bytes.isEmpty()
            && (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr)
                || got != DWORD(bytes.size())))
            reason = QStringLiteral("파일을 읽을 수 없습니다");
    }
    CloseHandle(file);
    return reason.isEmpty() && AgentJob::fromJson(bytes, job, reason);
}

} // namespace AgentSpool
