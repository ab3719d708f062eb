#include "agent/agentmain.h"

#include "agent/agentclient.h"
#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "agent/agentlog.h"
#include "agent/agentserver.h"
#include "agent/agentspool.h"
#include "agent/uploadqueue.h"
#include "agent/uploadscheduler.h"
#include "base/terminationsignals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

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
        qCWarning(lcAgent).noquote()
            << "[uploadagent] 보관된 작업을 받지 않았습니다:" << path << "-" << reason
            << (kept ? "(refused 폴더에 옮겨 둡니다)" : "");
        refused.append(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason));
    }
    if (refused.isEmpty())
        return refused;
    return { QStringLiteral("보관된 작업 %1개를 받지 못했습니다 (업로드 보관 폴더의 refused 폴더에 "
                            "이유와 함께 남겨 두었습니다)")
                 .arg(refused.size()),
        refused.first() };
}

// Finished files of jobs older than this leave the list at start.
constexpr int keptFinishedDays = 7;
// How long the files sent are remembered after their rows are gone, so a
// resume of the same upload does not send them again: longer than a site
// keeps an upload open.
constexpr int keptSentDays = 90;

// The one-agent lock beside the queue, or in the fallback folder when the
// queue's folder cannot be written; null when another agent holds it.
std::unique_ptr<QLockFile> takeLock()
{
    for (const QString &path : { AgentEndpoint::lockPath(), AgentEndpoint::fallbackLockPath() }) {
        const QString folder = QFileInfo(path).absolutePath();
        QDir().mkpath(folder);
        // A stale lock there could not be taken over either.
        if (!QFileInfo(folder).isWritable()) {
            qCWarning(lcAgent).noquote() << "[uploadagent] 잠금 파일을 만들 수 없습니다:" << path;
            continue;
        }
        auto lock = std::make_unique<QLockFile>(path);
        // Only a dead owner makes the lock stale, never its age.
        lock->setStaleLockTime(0);
        return lock->tryLock(0) ? std::move(lock) : nullptr;
    }
    return nullptr;
}

// A second start is how a seller without a tray reaches the window.
int showRunningAgent(bool autostarted)
{
    if (autostarted)
        return 0;
    QString reason;
    const QJsonObject answer
        = AgentClient::request({ { QStringLiteral("cmd"), QStringLiteral("show") } }, 5000, reason);
    if (answer.value(QLatin1String("ok")).toBool())
        qCInfo(lcAgent).noquote() << "[uploadagent] 이미 실행 중인 에이전트의 창을 보였습니다";
    else
        qCInfo(lcAgent).noquote() << "[uploadagent] 이미 실행 중입니다:" << reason;
    return 0;
}

} // namespace

int runAgent(const WindowFactory &makeWindow, bool autostarted)
{
    const std::unique_ptr<QLockFile> lock = takeLock();
    if (!lock)
        return showRunningAgent(autostarted);
    UploadQueue queue;
    QString error;
    if (!queue.open(UploadQueue::defaultPath(), error)) {
        qCWarning(lcAgent).noquote() << "[uploadagent] 큐를 열 수 없습니다:" << error;
        return 1;
    }
    UploadScheduler scheduler(&queue, UploadScheduler::optionsFromSettings());
    const QStringList notices = takeSpool(scheduler);
    scheduler.removeFinished(
        { QueuedFile::Done, QueuedFile::Failed, QueuedFile::Cancelled, QueuedFile::Merged },
        QDateTime::currentDateTimeUtc().addDays(-keptFinishedDays));
    queue.forgetSent(QDateTime::currentDateTimeUtc().addDays(-keptSentDays));
    // No resident process for a user with nothing to send.
    if (autostarted && !scheduler.hasUnfinished()) {
        qCInfo(lcAgent).noquote() << "[uploadagent] 로그인 시 시작: 보낼 파일이 없어 끝냅니다";
        return 0;
    }
    AgentServer server(&scheduler);
    if (!server.listen(error)) {
        qCWarning(lcAgent).noquote() << "[uploadagent] 소켓을 열 수 없습니다:" << error;
        return 1;
    }
    if (makeWindow)
        server.setWindow(makeWindow(&scheduler, notices, autostarted));
    // A logout's SIGTERM: the transfers stop and their offsets are written below.
    quitOnTerminationSignals();
    qCInfo(lcAgent).noquote() << "[uploadagent] 시작: pid" << QCoreApplication::applicationPid();
    scheduler.start();
    const int code = QCoreApplication::exec();
    scheduler.stop();
    qCInfo(lcAgent).noquote() << "[uploadagent] 끝: 보내던 파일은 다음 시작 때 이어서 보냅니다";
    return code;
}
