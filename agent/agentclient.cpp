#include "agent/agentclient.h"

#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "base/childprocess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>

namespace AgentClient {

namespace {

    constexpr int maxAnswer = 16 * 1024 * 1024;
    constexpr int connectPauseMs = 50;

    bool connectTo(QLocalSocket &socket, const QDeadlineTimer &deadline)
    {
        socket.connectToServer(AgentEndpoint::socketPath());
        return socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())));
    }

    QJsonObject exchange(QLocalSocket &socket, const QJsonObject &command,
        const QDeadlineTimer &deadline, QString &reason)
    {
        socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) {
            reason = QStringLiteral("업로드 에이전트에 작업을 보내지 못했습니다");
            return QJsonObject();
        }
        QByteArray answer;
        while (!answer.endsWith('\n') && answer.size() <= maxAnswer) {
            if (!socket.bytesAvailable()
                && !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                reason = QStringLiteral("업로드 에이전트가 제시간에 답하지 않았습니다");
                return QJsonObject();
            }
            answer += socket.read(maxAnswer);
        }
        const QJsonObject object = QJsonDocument::fromJson(answer).object();
        if (!object.value(QLatin1String("ok")).toBool())
            reason = object.value(QLatin1String("error"))
                         .toString(QStringLiteral("업로드 에이전트가 작업을 받지 않았습니다"));
        return object;
    }

} // namespace

QJsonObject request(const QJsonObject &command, int timeoutMs, QString &reason)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!connectTo(socket, deadline)) {
        reason = QStringLiteral("업로드 에이전트에 연결할 수 없습니다");
        return QJsonObject();
    }
    return exchange(socket, command, deadline, reason);
}

bool submit(const AgentJob &job, int timeoutMs, QString &reason)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!connectTo(socket, deadline)) {
        const QString program = AgentEndpoint::programPath();
        if (!QFileInfo(program).isExecutable()) {
            reason = QStringLiteral("업로드 에이전트 프로그램이 없습니다: %1").arg(program);
            return false;
        }
        // The agent writes its own log (AgentLog); its output would only repeat it.
        if (!ChildProcess::launchDetached({ program, QStringList(), QString(), QString() })) {
            reason = QStringLiteral("업로드 에이전트를 시작할 수 없습니다: %1").arg(program);
            return false;
        }
        // The new agent listens once it has opened its queue.
        bool connected = false;
        while (!connected && !deadline.hasExpired()) {
            socket.abort();
            connected = connectTo(socket, deadline);
            if (!connected)
                QThread::msleep(connectPauseMs);
        }
        if (!connected) {
            reason = QStringLiteral("업로드 에이전트가 제시간에 시작되지 않았습니다");
            return false;
        }
    }
    const QByteArray json = job.toJson();
    const QJsonObject answer
        = exchange(socket, QJsonDocument::fromJson(json).object(), deadline, reason);
    return answer.value(QLatin1String("ok")).toBool()
        && answer.value(QLatin1String("job")).toInt() > 0;
}

} // namespace AgentClient
