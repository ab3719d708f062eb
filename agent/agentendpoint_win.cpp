#include "agent/agentendpoint.h"

#include <QStandardPaths>

#include <memory>
#include <windows.h>

namespace AgentEndpoint {

namespace {

    // The user's SID of a process, in a buffer owned by the caller.
    bool userOf(HANDLE process, std::unique_ptr<char[]> &buffer)
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(process, TOKEN_QUERY, &token))
            return false;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        buffer.reset(new char[size]);
        const bool known
            = size > 0 && GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
        CloseHandle(token);
        return known;
    }

} // namespace

// Named pipes live in one namespace of the machine; the server's pipe is made
// for the user's access only (QLocalServer::UserAccessOption) and each peer is
// checked, so the folder only names the pipe.
QStringList socketFolders(QString &reason)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        reason = QStringLiteral("사용자의 폴더를 찾을 수 없습니다");
        return QStringList();
    }
    return { folder };
}

bool isOwnPeer(qintptr descriptor, QString &reason)
{
    const HANDLE pipe = HANDLE(descriptor);
    ULONG pid = 0;
    // On the client's end the peer is the server.
    if (!GetNamedPipeClientProcessId(pipe, &pid)
        || (pid == GetCurrentProcessId() && !GetNamedPipeServerProcessId(pipe, &pid))) {
        reason = QStringLiteral("연결한 상대가 어느 사용자인지 알 수 없습니다");
        return false;
    }
    const HANDLE peer = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    std::unique_ptr<char[]> own;
    std::unique_ptr<char[]> theirs;
    const bool known = peer && userOf(GetCurrentProcess(), own) && userOf(peer, theirs);
    if (peer)
        CloseHandle(peer);
    if (!known
        || !EqualSid(reinterpret_cast<TOKEN_USER *>(own.get())->User.Sid,
            reinterpret_cast<TOKEN_USER *>(theirs.get())->User.Sid)) {
        reason = QStringLiteral("연결한 상대가 다른 사용자(pid %1)의 프로그램입니다").arg(pid);
        return false;
    }
    return true;
}

} // namespace AgentEndpoint
