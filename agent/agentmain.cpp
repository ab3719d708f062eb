#include "agent/agentmain.h"

#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "agent/agentserver.h"
#include "agent/agentspool.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"
#include "base/terminationsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

// Takes every spooled job it can; what it refuses is kept with its reason
// and returned for the seller.
QStringList takeSpool(UploadScheduler &scheduler)
{
    QStringList refused;
    for (const QString &path : AgentSpool::pending()) {
        AgentJob job;
        QString reason;
        if (AgentSpool::read(path, job, reason)) {
            if (scheduler.submit(job.user, job.key, job.items) > 0)
                QFile::remove(path);
            continue;
        }
        const bool kept = AgentSpool::refuse(path, reason);
        qWarning().noquote() << "[uploadagent] 보관된 작업을 받지 않았습니다:" << path << "-"
                             << reason << (kept ? "(refused 폴더에 옮겨 둡니다)" : "");
        refused.append(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason));
    }
    if (refused.isEmpty())
        return refused;
    return { QStringLiteral("보관된 작업 %1개를 받지 못했습니다 (업로드 보관 폴더의 refused 폴더에 "
                            "이유와 함께 남겨 두었습니다)")
                 .arg(refused.size()),
        refused.first() };
}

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
    const QStringList notices = takeSpool(scheduler);
    AgentServer server(&scheduler);
    if (!server.listen(error)) {
        qWarning().noquote() << "[uploadagent] 소켓을 열 수 없습니다:" << error;
        return 1;
    }
    if (showWindow)
        server.setWindowReport(showWindow(&scheduler, notices));
    // A logout's SIGTERM: the transfers stop and their offsets are written below.
    quitOnTerminationSignals();
    qInfo().noquote() << "[uploadagent] 시작: pid" << QCoreApplication::applicationPid();
    scheduler.start();
    const int code = QCoreApplication::exec();
    scheduler.stop();
    qInfo().noquote() << "[uploadagent] 끝: 보내던 파일은 다음 시작 때 이어서 보냅니다";
    return code;
}
