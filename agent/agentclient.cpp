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

    int remaining(const QDeadlineTimer &deadline)
    {
        return int(std::max<qint64>(1, deadline.remainingTime()));
    }

    enum class Connection { Made, Absent, Refused };

    // Connects to the first of the user's sockets that answers and checks
    // who listens: a listener of another user gets nothing, not even the
    // first byte of the request.
    Connection connectTo(QLocalSocket &socket, const QDeadlineTimer &deadline, QString &reason)
    {
        const QStringList paths = AgentEndpoint::socketPaths(reason);
        if (paths.isEmpty())
            return Connection::Refused;
        for (const QString &path : paths) {
            socket.abort();
            socket.connectToServer(path);
            if (!socket.waitForConnected(remaining(deadline)))
                continue;
            QString who;
            if (AgentEndpoint::isOwnPeer(socket.socketDescriptor(), who))
                return Connection::Made;
            socket.abort();
            reason
                = QStringLiteral("업로드 에이전트의 소켓을 다른 사용자가 열고 있어 작업을 보내지 "
                                 "않았습니다 (%1): %2")
                      .arg(who, path);
            return Connection::Refused;
        }
        reason = QStringLiteral("업로드 에이전트에 연결할 수 없습니다");
        return Connection::Absent;
    }

    bool isProgress(const QJsonObject &line)
    {
        return line.value(QLatin1String("ok")).toBool() && line.contains(QLatin1String("progress"));
    }

    // The answer line to the request. With progressive, the progress lines
    // before it are passed over, and each gives the agent silenceMs again:
    // the wait lasts as long as the agent is heard from.
    QJsonObject exchange(QLocalSocket &socket, const QByteArray &request, int silenceMs,
        bool progressive, QString &reason)
    {
        QDeadlineTimer deadline(silenceMs);
        socket.write(request + '\n');
        if (!socket.waitForBytesWritten(remaining(deadline))) {
            reason = QStringLiteral("업로드 에이전트에 작업을 보내지 못했습니다");
            return QJsonObject();
        }
        QByteArray answer;
        for (;;) {
            const int end = answer.indexOf('\n');
            if (end >= 0) {
                const QJsonObject object = QJsonDocument::fromJson(answer.left(end)).object();
                answer.remove(0, end + 1);
                if (progressive && isProgress(object)) {
                    deadline = QDeadlineTimer(silenceMs);
                    continue;
                }
                if (!object.value(QLatin1String("ok")).toBool())
                    reason
                        = object.value(QLatin1String("error"))
                              .toString(QStringLiteral("업로드 에이전트가 작업을 받지 않았습니다"));
                return object;
            }
            if (answer.size() > maxAnswer) {
                reason = QStringLiteral("업로드 에이전트의 답이 너무 깁니다");
                return QJsonObject();
            }
            if (!socket.bytesAvailable() && !socket.waitForReadyRead(remaining(deadline))) {
                reason = QStringLiteral("업로드 에이전트가 제시간에 답하지 않았습니다");
                return QJsonObject();
            }
            answer += socket.read(maxAnswer);
        }
    }

    Connection startAgent(QLocalSocket &socket, const QDeadlineTimer &deadline, QString &reason)
    {
        if (!launchAgent(reason))
            return Connection::Absent;
        // The new agent listens once it has opened its queue.
        Connection connection = Connection::Absent;
        while (connection == Connection::Absent && !deadline.hasExpired()) {
            socket.abort();
            connection = connectTo(socket, deadline, reason);
            if (connection == Connection::Absent)
                QThread::msleep(connectPauseMs);
        }
        if (connection == Connection::Absent)
            reason = QStringLiteral("업로드 에이전트가 제시간에 시작되지 않았습니다");
        return connection;
    }

} // namespace

bool launchAgent(QString &reason)
{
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
    return true;
}

QJsonObject request(const QJsonObject &command, int timeoutMs, QString &reason)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (connectTo(socket, deadline, reason) != Connection::Made)
        return QJsonObject();
    return exchange(socket, QJsonDocument(command).toJson(QJsonDocument::Compact),
        remaining(deadline), false, reason);
}

bool submit(const AgentJob &job, int timeoutMs, QString &reason)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    Connection connection = connectTo(socket, deadline, reason);
    if (connection == Connection::Absent)
        connection = startAgent(socket, deadline, reason);
    if (connection != Connection::Made)
        return false;
    // The agent holds the parts and commits them with the last; a part it
    // refuses, or a connection lost, leaves nothing of the job in its queue.
    QJsonObject answer;
    for (const QByteArray &part : job.toParts()) {
        answer = exchange(socket, part, timeoutMs, true, reason);
        if (!answer.value(QLatin1String("ok")).toBool())
            return false;
    }
    return answer.value(QLatin1String("job")).toDouble() > 0;
}

} // namespace AgentClient
