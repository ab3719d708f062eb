#include "agent/agentserver.h"

#include "agent/agentendpoint.h"
#include "agent/agentjob.h"
#include "agent/uploadscheduler.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocalSocket>

#include <functional>

namespace {
constexpr int maxRequest = AgentJob::maxBytes;
}

AgentServer::AgentServer(UploadScheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
    connect(&m_server, &QLocalServer::newConnection, this, &AgentServer::onConnection);
}

bool AgentServer::listen(QString &error)
{
    const QString path = AgentEndpoint::socketPath();
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        error = m_server.errorString();
        return false;
    }
    return true;
}

void AgentServer::onConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void AgentServer::onReadable(QLocalSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    if (buffer.size() > maxRequest) {
        socket->write(R"({"ok":false,"error":"request too large"})"
                      "\n");
        socket->disconnectFromServer();
        return;
    }
    int end = -1;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QJsonObject command = QJsonDocument::fromJson(buffer.left(end)).object();
        buffer.remove(0, end + 1);
        socket->write(QJsonDocument(answer(command)).toJson(QJsonDocument::Compact) + '\n');
    }
}

QJsonObject AgentServer::answer(const QJsonObject &command)
{
    const QString name = command.value(QLatin1String("cmd")).toString();
    if (name == QLatin1String("submit")) {
        AgentJob job;
        const QByteArray json = QJsonDocument(command).toJson(QJsonDocument::Compact);
        const qint64 id
            = AgentJob::fromJson(json, job) ? m_scheduler->submit(job.user, job.key, job.items) : 0;
        if (id == 0)
            return { { "ok", false },
                { "error", QStringLiteral("작업을 큐에 저장하지 못했습니다") } };
        return { { "ok", true }, { "job", id } };
    }
    if (name == QLatin1String("counts"))
        return { { "ok", true }, { "counts", m_scheduler->counts() } };
    if (name == QLatin1String("status")) {
        QJsonObject status { { "ok", true }, { "pid", QCoreApplication::applicationPid() },
            { "files", m_scheduler->status() } };
        if (m_window.report)
            status.insert(QStringLiteral("window"), m_window.report());
        return status;
    }
    if (name == QLatin1String("show")) {
        if (!m_window.show)
            return { { "ok", false }, { "error", QStringLiteral("창을 보일 화면이 없습니다") } };
        m_window.show();
        return { { "ok", true } };
    }

    const qint64 file = command.value(QLatin1String("file")).toVariant().toLongLong();
    const QHash<QString, std::function<void()>> actions {
        { QStringLiteral("pause"),
            [&] { file ? m_scheduler->pause(file) : m_scheduler->pauseAll(); } },
        { QStringLiteral("resume"),
            [&] { file ? m_scheduler->resume(file) : m_scheduler->resumeAll(); } },
        { QStringLiteral("cancel"),
            [&] { file ? m_scheduler->cancel(file) : m_scheduler->cancelAll(); } },
        { QStringLiteral("retry"), [&] { m_scheduler->retry(file); } },
    };
    const auto action = actions.constFind(name);
    if (action == actions.constEnd())
        return { { "ok", false }, { "error", QStringLiteral("unknown command") } };
    (*action)();
    return { { "ok", true } };
}
