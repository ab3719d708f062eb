#include "engines/agentengine.h"

#include "agent/agentclient.h"
#include "agent/agentjob.h"
#include "agent/agentspool.h"

#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent>

namespace {

// Hands the job over on a worker thread and runs the caller's events meanwhile
// (user input left waiting), so the window that registered it keeps painting
// for as long as the agent takes to answer or to start.
bool submitWhileResponsive(const AgentJob &job, QString &reason)
{
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([job, &reason] {
        return AgentClient::submit(job, AgentEngine::handOverTimeoutMs, reason);
    }));
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return watcher.result();
}

} // namespace

void AgentEngine::UpLoadInit()
{
    m_items.clear();
}

void AgentEngine::UpLoadInfo(const QString &item)
{
    m_items.append(item);
}

void AgentEngine::UpLoadEnd(const QString &userId, const QString &key)
{
    const AgentJob job { userId, key, m_items };
    m_items.clear();
    QString reason;
    if (submitWhileResponsive(job, reason)) {
        qInfo().noquote() << "[upload engine] 업로드 에이전트가 작업을 받았습니다:"
                          << job.items.size() << "개 항목";
        return;
    }
    if (AgentSpool::put(job))
        qWarning().noquote() << "[upload engine]" << reason
                             << "- 작업을 보관했다가 에이전트가 다음에 시작할 때 보냅니다";
    else
        qWarning().noquote() << "[upload engine]" << reason << "- 작업을 보관하지도 못했습니다";
}
