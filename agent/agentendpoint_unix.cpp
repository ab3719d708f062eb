/*
 * Decides from ownership and permission bits which folders may hold the agent's socket, and asks
 * the kernel which user is at the other end of a connection. socketFolders() offers up to two
 * folders, and both must pass isOwnerOnlyFolder(); the one in the home folder also depends on
 * isOwnHome() for its parent. Permissions of an existing folder are never changed here: one that
 * is too open is left out.
 */
#include "agent/agentendpoint.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AgentEndpoint {

namespace {

    // Whether only this user can enter the folder: the user's own, not a
    // link, no rights for group or others.
    bool isOwnerOnlyFolder(const QString &path, QString &reason)
    {
        // lstat() does not follow a link, so a link fails the folder test below even when it leads
        // to a folder of the user's own.
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            reason = QStringLiteral("%1 폴더가 없습니다").arg(path);
            return false;
        }
        if (!S_ISDIR(info.st_mode)) {
            reason = QStringLiteral("%1 은(는) 폴더가 아닙니다").arg(path);
            return false;
        }
        if (info.st_uid != ::geteuid()) {
            reason = QStringLiteral("%1 은(는) 다른 사용자(uid %2)의 폴더입니다")
                         .arg(path)
                         .arg(info.st_uid);
            return false;
        }
        // Mode 0700 passes; 0750 still has 0050 set under this mask and is refused.
        if (info.st_mode & (S_IRWXG | S_IRWXO)) {
            reason = QStringLiteral("%1 은(는) 다른 사용자도 열 수 있는 폴더입니다 (권한 %2)")
                         .arg(path)
                         .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
            return false;
        }
        return true;
    }

    // Another user who may write the home folder could replace what is in it.
    bool isOwnHome(const QString &home, QString &reason)
    {
        // Unlike the check above, stat() follows links, so the home folder may be one. Only write
        // bits matter here: 0755 passes, 0775 does not.
        struct stat info { };
        if (::stat(QFile::encodeName(home).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            reason = QStringLiteral("홈 폴더 %1 이(가) 없습니다").arg(home);
            return false;
        }
        if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
            reason = QStringLiteral("홈 폴더 %1 은(는) 이 사용자만 쓸 수 있는 폴더가 아닙니다")
                         .arg(home);
            return false;
        }
        return true;
    }

} // namespace

QStringList socketFolders(QString &reason)
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Why the runtime folder was turned down is dropped, because the home folder can still serve.
    QString ignored;
    if (QDir::isAbsolutePath(runtime) && isOwnerOnlyFolder(runtime, ignored))
        folders.append(QDir::cleanPath(runtime));
    const QString home = QDir::homePath();
    QString why;
    // The owner check has to follow mkdir(), since EEXIST only says that something has this name,
    // be it a file or a link. The contains() test avoids a double entry when XDG_RUNTIME_DIR names
    // this same folder.
    const QString shared = QDir(home).filePath(QStringLiteral(".paxendo-runtime"));
    // Made owner-only from the start; one that exists is taken only as it is.
    if (isOwnHome(home, why)
        && (::mkdir(QFile::encodeName(shared).constData(), S_IRWXU) == 0 || errno == EEXIST)
        && isOwnerOnlyFolder(shared, why) && !folders.contains(shared))
        folders.append(shared);
    // The checks fill why only when they fail, so an empty why means that mkdir() itself failed.
    if (folders.isEmpty())
        reason = why.isEmpty() ? QStringLiteral("%1 폴더를 만들 수 없습니다").arg(shared) : why;
    return folders;
}

bool isOwnPeer(qintptr descriptor, QString &reason)
{
    // The kernel recorded these credentials when the connection was set up; the peer does not
    // supply them in its data.
    struct ucred peer { };
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        reason = QStringLiteral("연결한 상대가 어느 사용자인지 알 수 없습니다");
        return false;
    }
    if (peer.uid != ::geteuid()) {
        reason = QStringLiteral("연결한 상대가 다른 사용자(uid %1, pid %2)의 프로그램입니다")
                     .arg(peer.uid)
                     .arg(peer.pid);
        return false;
    }
    return true;
}

} // namespace AgentEndpoint
