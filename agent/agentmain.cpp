#include "agent/agentmain.h"

#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "agent/agentserver.h"
#include "agent/agentspool.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

void takeSpool(UploadScheduler &scheduler)
{
    for (const QString &path : AgentSpool::pending()) {
        AgentJob job;
        if (!AgentSpool::read(path, job)) {
            qWarning().noquote() << "[uploadagent] 읽을 수 없는 보관 작업을 건너뜁니다:" << path;
            continue;
        }
        if (scheduler.submit(job.user, job.key, job.items) > 0)
            QFile::remove(path);
    }
}

// Finished files of jobs older than this leave the list at start.
constexpr int keptFinishedDays = 7;

} // namespace

int runAgent(const WindowFactory &showWindow)
{
    QDir().mkpath(QFileInfo(AgentEndpoint::lockPath()).absolutePath());
    QLockFile lock(AgentEndpoint::lockPath());
    // Only a dead owner makes the lock stale, never its age.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        qInfo().noquote() << "[uploadagent] 이미 실행 중입니다";
        return 0;
    }
    UploadQueue queue;
    QString error;
    if (!queue.open(UploadQueue::defaultPath(), error)) {
        qWarning().noquote() << "[uploadagent] 큐를 열 수 없습니다:" << error;
        return 1;
    }
    UploadScheduler scheduler(&queue, UploadScheduler::optionsFromSettings());
    takeSpool(scheduler);
    scheduler.removeFinished(
        { QueuedFile::Done, QueuedFile::Failed, QueuedFile::Cancelled, QueuedFile::Merged },
        QDateTime::currentDateTimeUtc().addDays(-keptFinishedDays));
    AgentServer server(&scheduler);
    if (!server.listen(error)) {
        qWarning().noquote() << "[uploadagent] 소켓을 열 수 없습니다:" << error;
        return 1;
    }
    if (showWindow)
        server.setWindowReport(showWindow(&scheduler));
    qInfo().noquote() << "[uploadagent] 시작: pid" << QCoreApplication::applicationPid();
    scheduler.start();
    return QCoreApplication::exec();
}
