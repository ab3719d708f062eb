/*
 * Reads a spooled job on Unix through a single descriptor: open, check what was opened, read,
 * parse. The checks ask the descriptor and not the path, so they describe the very file that is
 * read, even if the name is replaced meanwhile. An empty reason stands for success up to the
 * parse, so the caller has to pass reason in empty.
 */
#include "agent/agentspool.h"

#include "agent/agentjob.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AgentSpool {

bool read(const QString &path, AgentJob &job, QString &reason)
{
    // O_NONBLOCK: a pipe opens at once and is then refused, where a plain
    // open would wait for a writer.
    const int descriptor = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // O_NOFOLLOW reports a link at the end of the path as ELOOP.
        reason = errno == ELOOP ? QStringLiteral("링크입니다")
                                : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info { };
    QByteArray bytes;
    if (::fstat(descriptor, &info) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        reason = QStringLiteral("보통 파일이 아닙니다");
    else if (info.st_uid != ::geteuid())
        reason = QStringLiteral("다른 사용자(uid %1)의 파일입니다").arg(info.st_uid);
    else if (info.st_mode & (S_IRWXG | S_IRWXO))
        reason = QStringLiteral("다른 사용자도 읽을 수 있는 파일입니다");
    else if (info.st_size > AgentJob::maxFileBytes)
        reason = QStringLiteral("파일이 너무 큽니다 (%1바이트)").arg(info.st_size);
    else {
        // Never more than the bound, even from a file that grows meanwhile.
        bytes.resize(int(info.st_size) + 1);
        // The buffer is one byte longer than fstat reported, so that growth shows: for 100 bytes,
        // a 101st byte makes filled 101 and the job is refused.
        qint64 filled = 0;
        ssize_t got = 0;
        while (filled < bytes.size()
            && (got = ::read(descriptor, bytes.data() + filled, size_t(bytes.size() - filled))) > 0)
            filled += got;
        if (got < 0)
            reason = QString::fromLocal8Bit(std::strerror(errno));
        else if (filled > info.st_size)
            reason = QStringLiteral("읽는 중에 파일이 바뀌었습니다");
        bytes.truncate(int(filled));
    }
    ::close(descriptor);
    return reason.isEmpty() && AgentJob::fromJson(bytes, job, reason);
}

} // namespace AgentSpool
