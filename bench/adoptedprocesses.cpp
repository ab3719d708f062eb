/*
 * Finds this process's children through /proc, asks them to end, and kills those that outlast the
 * grace time. Call adopt() before the programs run: a descendant orphaned earlier goes elsewhere,
 * and endAll() does not find it.
 */
#include "bench/adoptedprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

constexpr int pollMs = 10;

// The children of every thread of this process.
QList<qint64> children()
{
    QList<qint64> pids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        // The pieces are split at spaces, and an empty one converts to 0 and is dropped: "12 34 "
        // gives 12 and 34.
        for (const QByteArray &pid : list.readAll().split(' '))
            if (const qint64 value = pid.trimmed().toLongLong(); value > 0 && !pids.contains(value))
                pids.append(value);
    }
    return pids;
}

// True once the child has ended and is reaped.
bool reaped(qint64 pid)
{
    int status = 0;
    // WNOHANG makes this return at once, with 0 while the child still runs.
    return ::waitpid(pid_t(pid), &status, WNOHANG) == pid_t(pid);
}

} // namespace

bool AdoptedProcesses::adopt()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

AdoptedProcesses::Ended AdoptedProcesses::endAll(const QList<qint64> &keep, int graceMs)
{
    Ended ended;
    // A process that ends may leave children of its own: look again until none is left.
    for (QList<qint64> left = children();; left = children()) {
        // Reaping these here would take their exit status away from the QProcess that waits for
        // it.
        for (const qint64 pid : keep)
            left.removeAll(pid);
        if (left.isEmpty())
            return ended;
        for (const qint64 pid : left)
            ::kill(pid_t(pid), SIGTERM);
        // One deadline covers the whole pass, and children found by a later pass get a fresh one.
        const QDeadlineTimer deadline(graceMs);
        while (!left.isEmpty() && !deadline.hasExpired()) {
            // Running backwards keeps the indexes still to be visited valid after removeAt().
            for (int i = left.size() - 1; i >= 0; --i)
                if (reaped(left.at(i))) {
                    left.removeAt(i);
                    ++ended.terminated;
                }
            if (!left.isEmpty())
                QThread::msleep(pollMs);
        }
        for (const qint64 pid : left) {
            ::kill(pid_t(pid), SIGKILL);
            ::waitpid(pid_t(pid), nullptr, 0);
            ++ended.killed;
        }
    }
}
