#include "engines/agentengine.h"

#include "agent/agentclient.h"
#include "agent/agentjob.h"
#include "agent/agentspool.h"
#include "engines/enginelog.h"

#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QtConcurrent>

namespace {

// A running agent answers its socket at once; this only tells "none" from "one".
constexpr int pingTimeoutMs = 1000;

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

void AgentEngine::sendSpooledJobs()
{
    if (AgentSpool::pending().isEmpty())
        return;
    QString reason;
    const QJsonObject status { { QStringLiteral("cmd"), QStringLiteral("counts") } };
    if (!AgentClient::request(status, pingTimeoutMs, reason).isEmpty())
        return;
    if (AgentClient::launchAgent(reason))
        qCInfo(lcEngine).noquote()
            << "[upload engine] 보관된 작업을 보내도록 업로드 에이전트를 시작합니다";
    else
        qCWarning(lcEngine).noquote() << "[upload engine] 보관된 작업이 있지만" << reason;
}

void AgentEngine::UpLoadInit()
{
    m_items.clear();
}

void AgentEngine::UpLoadInfo(const QString &item)
{
    m_items.append(item);
}

QString AgentEngine::UpLoadEnd(const QString &userId, const QString &key)
{
    const AgentJob job { userId, key, m_items };
    m_items.clear();
    // The agent takes no empty job; there is nothing to keep for it either.
    if (job.items.isEmpty()) {
        qCWarning(lcEngine).noquote()
            << "[upload engine] 보낼 항목이 없어 업로드 에이전트에 넘기지 않습니다";
        return QStringLiteral("보낼 파일이 없어 업로드를 시작하지 않았습니다.");
    }
    QString reason;
    if (submitWhileResponsive(job, reason)) {
        qCInfo(lcEngine).noquote()
            << "[upload engine] 업로드 에이전트가 작업을 받았습니다:" << job.items.size()
            << "개 항목";
        return QString();
    }
    if (AgentSpool::put(job)) {
        qCWarning(lcEngine).noquote() << "[upload engine]" << reason
                                      << "- 작업을 보관했다가 에이전트가 다음에 시작할 때 보냅니다";
        return QStringLiteral("파일 %1개를 지금 보내지 못해 보관해 두었습니다. "
                              "업로드 프로그램이 다음에 시작될 때 보냅니다.\n이유: %2")
            .arg(job.items.size())
            .arg(reason);
    }
    qCWarning(lcEngine).noquote() << "[upload engine]" << reason
                                  << "- 작업을 보관하지도 못했습니다";
    return QStringLiteral("파일 %1개를 보내지 못했고 보관하지도 못했습니다. "
                          "컨텐츠는 등록되었으니 사이트에서 업로드를 다시 시작해 주세요.\n이유: %2")
        .arg(job.items.size())
        .arg(reason);
}
