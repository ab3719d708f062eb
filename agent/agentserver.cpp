/*
 * Serves JSON requests, one per line, from local sockets and passes them to the upload scheduler.
 * A connection whose peer is the agent's own user enters the client table; its bytes collect in a
 * buffer, and each complete line is parsed, dispatched and answered in order. The parts of a large
 * job gather in the client's entry until the last one arrives and goes to the scheduler with them.
 * Removing a client goes through drop(), except in the destructor, so that the server-wide count
 * of held text stays equal to the sum over the clients.
 */
#include "agent/agentserver.h"

#include "agent/agentcommand.h"
#include "agent/agentendpoint.h"
#include "agent/agentlog.h"
#include "agent/agentprocess.h"
#include "agent/uploadscheduler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <algorithm>

namespace {

QJsonObject refusal(const QString &error, const QString &field = QString())
{
    QJsonObject answer { { QStringLiteral("ok"), false }, { QStringLiteral("error"), error } };
    if (!field.isEmpty())
        answer.insert(QStringLiteral("field"), field);
    return answer;
}

// Compact JSON escapes line breaks inside strings, so the newline added here is the only one and
// marks the end of the answer.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

// The client limit is a quarter of the open-file limit, kept between 4 and maxClients: 1024 files
// give 256, cut to 128; 256 give 64; 8 give 2, raised to 4.
AgentServer::AgentServer(UploadScheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_maxClients(std::clamp(AgentProcess::openFileLimit() / 4, 4, maxClients))
{
}

// The clients go before the members their signals reach.
AgentServer::~AgentServer()
{
    const QList<QLocalSocket *> sockets = m_clients.keys();
    m_clients.clear();
    for (QLocalSocket *socket : sockets) {
        // Deleting a connected socket can emit disconnected(), which must not reach a server that
        // is being destroyed.
        socket->disconnect(this);
        delete socket;
    }
}

bool AgentServer::listen(QString &error)
{
    const QStringList paths = AgentEndpoint::socketPaths(error);
    for (const QString &path : paths) {
        auto listener = std::make_unique<AgentListener>();
        QString failure;
        if (!listener->listen(path, failure)) {
            qCWarning(lcAgent).noquote()
                << "[uploadagent] 소켓을 열 수 없습니다:" << path << failure;
            // No listener yet means that the first path failed, which is fatal; a later path that
            // fails is only logged and skipped.
            if (m_listeners.empty()) {
                error = failure;
                return false;
            }
            continue;
        }
        connect(listener.get(), &AgentListener::connected, this, &AgentServer::onConnected);
        // The listener tries to accept again as soon as this signal returns, so the descriptor
        // must be free by then: drop() closes the connection at once with abort() and defers only
        // the deletion of the object.
        connect(listener.get(), &AgentListener::acceptFailed, this, [this](const QString &reason) {
            warn(QStringLiteral("연결을 받을 디스크립터가 없습니다: ") + reason);
            dropSilentLongest();
        });
        m_listeners.push_back(std::move(listener));
        qCInfo(lcAgent).noquote() << "[uploadagent] 소켓:" << path;
    }
    return !m_listeners.empty();
}

void AgentServer::onConnected(QLocalSocket *socket)
{
    QString reason;
    // Checked before the socket enters the table or any of its requests is read. No signal is
    // connected yet, so a refused socket can be deleted directly.
    if (!AgentEndpoint::isOwnPeer(socket->socketDescriptor(), reason)) {
        warn(QStringLiteral("연결을 거부했습니다: ") + reason);
        socket->write(line(refusal(
            QStringLiteral("이 업로드 에이전트는 다른 사용자의 것입니다: 연결을 끊습니다"))));
        socket->flush();
        socket->abort();
        delete socket;
        return;
    }
    // Room is made before the insertion, so the newcomer cannot be the one chosen and the table
    // never grows past m_maxClients.
    if (m_clients.size() >= m_maxClients)
        dropSilentLongest();
    // The new connection counts as just heard from, though it has sent nothing.
    m_clients.insert(socket, Client { QByteArray(), ++m_events, AgentJob(), 0 });
    // Qt reads no more than this ahead of the requests it has handed over.
    socket->setReadBufferSize(AgentJob::maxLineBytes);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
}

void AgentServer::onReadable(QLocalSocket *socket)
{
    while (m_clients.contains(socket) && socket->bytesAvailable() > 0) {
        Client &client = m_clients[socket];
        client.lastHeard = ++m_events;
        // Reads at most one byte more than a line may have, counting what is already buffered: a
        // line of the full length still fits with its newline, and a buffer that fills up without
        // one is proof of an overlong request. Below that, the amount asked for is at least 1, so
        // the loop advances.
        client.buffer += socket->read(AgentJob::maxLineBytes + 1 - client.buffer.size());
        int end = -1;
        while ((end = client.buffer.indexOf('\n')) >= 0) {
            // Tested before the request is handled, so the request that meets the limit has no
            // effect. A single large answer may still exceed the limit; it is the next request
            // that ends the connection.
            if (socket->bytesToWrite() > maxUnsentBytes) {
                drop(socket, QStringLiteral("답을 읽지 않는 클라이언트의 연결을 끊었습니다"));
                return;
            }
            const QByteArray request = client.buffer.left(end);
            client.buffer.remove(0, end + 1);
            socket->write(line(answer(socket, client, request)));
        }
        if (client.buffer.size() > AgentJob::maxLineBytes) {
            socket->write(line(refusal(QStringLiteral("요청이 너무 깁니다 (한 줄에 최대 %1바이트)")
                                           .arg(AgentJob::maxLineBytes))));
            drop(socket);
            return;
        }
    }
}

void AgentServer::drop(QLocalSocket *socket, const QString &why)
{
    // A socket no longer in the table is ignored, which makes a repeated call harmless.
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    if (!why.isEmpty())
        warn(why);
    release(*it);
    m_clients.erase(it);
    // Disconnected first, because abort() emits disconnected() and would lead back here.
    socket->disconnect(this);
    // What the kernel takes at once still goes out, a refusal say; nothing waits for the rest.
    socket->flush();
    socket->abort();
    // Deferred, since this may run inside a slot called by the socket's own signal.
    socket->deleteLater();
}

// The 1st, 2nd, 4th, 8th… time of each kind: a flood of clients cannot
// flood the log (or block on its pipe), and the count still shows.
void AgentServer::warn(const QString &what)
{
    // The kind is the text before the first colon, so differing reasons share one count. A power
    // of two has a single bit set: 4 & 3 is 0 and is logged, 6 & 5 is 4 and is not.
    const quint64 times = ++m_warnings[what.section(QLatin1Char(':'), 0, 0)];
    if ((times & (times - 1)) == 0)
        qCWarning(lcAgent).noquote()
            << "[uploadagent]" << what << QStringLiteral("(%1번째)").arg(times);
}

bool AgentServer::dropSilentLongest()
{
    QLocalSocket *silent = nullptr;
    quint64 since = 0;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        // Each event gets its own number from m_events, so the smallest one belongs to a single
        // client and there are no ties.
        if (!silent || it->lastHeard < since) {
            silent = it.key();
            since = it->lastHeard;
        }
    }
    if (silent)
        drop(silent, QStringLiteral("가장 오래 말이 없던 클라이언트의 연결을 끊었습니다"));
    return silent != nullptr;
}

// Gives the client's share back to the server-wide total; a second call subtracts zero.
void AgentServer::release(Client &client)
{
    m_heldLength -= client.heldLength;
    client.heldLength = 0;
    client.job = AgentJob();
}

QJsonObject AgentServer::answer(QLocalSocket *socket, Client &client, const QByteArray &request)
{
    AgentCommand command;
    QString field;
    QString error;
    if (!AgentCommand::parse(request, command, field, error)) {
        // Parts of a job received before a malformed one are not committed.
        release(client);
        return refusal(error, field);
    }
    // A well-formed command other than "submit" leaves held parts alone, so a client may ask for
    // "status" between two parts of a job.
    switch (command.name) {
    case AgentCommand::Name::Submit:
        return submit(socket, client, command);
    case AgentCommand::Name::Counts:
        return { { "ok", true }, { "counts", m_scheduler->counts() } };
    case AgentCommand::Name::ClearFinished:
        return { { "ok", true }, { "removed", m_scheduler->clearFinished() } };
    case AgentCommand::Name::Status: {
        QJsonObject status { { "ok", true }, { "pid", QCoreApplication::applicationPid() },
            { "files", m_scheduler->status() },
            { "notices", QJsonArray::fromStringList(m_scheduler->notices()) } };
        if (m_window.report)
            status.insert(QStringLiteral("window"), m_window.report());
        return status;
    }
    case AgentCommand::Name::Show:
        if (!m_window.show)
            return refusal(QStringLiteral("창을 보일 화면이 없습니다"));
        m_window.show();
        return { { "ok", true } };
    default:
        return act(command);
    }
}

// The parts of one job are held until the last, then committed together.
QJsonObject AgentServer::submit(QLocalSocket *socket, Client &client, const AgentCommand &command)
{
    const AgentJob &part = command.part;
    // A job counts as begun once items are held; its later parts must repeat the same user and
    // key.
    const bool first = client.job.items.isEmpty();
    QString field;
    QString error;
    if (!first && part.user != client.job.user)
        field = QStringLiteral("user");
    else if (!first && part.key != client.job.key)
        field = QStringLiteral("key");
    if (!field.isEmpty())
        error = QStringLiteral("\"%1\" 필드가 같은 작업의 앞 부분과 다릅니다").arg(field);
    const qint64 length = part.length();
    // The sums include the new part and are tested before it is added. Any error here discards the
    // parts held so far, so the client has to start the job again from its first part.
    if (error.isEmpty()
        && (client.job.items.size() + part.items.size() > AgentJob::maxItems
            || client.heldLength + length > AgentJob::maxJobLength)) {
        field = QStringLiteral("items");
        error = QStringLiteral("\"items\" 필드: 한 작업은 항목 %1개, 글자 %2자까지입니다")
                    .arg(AgentJob::maxItems)
                    .arg(AgentJob::maxJobLength);
    }
    // Only a part with more to follow is tested, since the last one is released within this call.
    // With room for two jobs of full length, two such clients make a third one's partial job fail,
    // while its job in a single part still passes.
    if (error.isEmpty() && command.more && m_heldLength + length > maxHeldLength) {
        field = QStringLiteral("items");
        error = QStringLiteral("\"items\" 필드: 에이전트가 다른 큰 작업들을 받는 중입니다");
    }
    if (!error.isEmpty()) {
        release(client);
        return refusal(error, field);
    }
    if (first) {
        client.job.user = part.user;
        client.job.key = part.key;
    }
    client.job.items += part.items;
    client.heldLength += length;
    m_heldLength += length;
    if (command.more)
        return { { "ok", true }, { "held", client.job.items.size() } };
    // Copied out because release() empties the client's job; the held share is thus free again
    // before the storing starts.
    const AgentJob job = client.job;
    release(client);
    // Written at once, while the storing goes on: the caller waits as long
    // as these come.
    const auto progress = [socket](int handled) {
        // These lines go out before the final answer; flush() sends them without waiting for the
        // event loop.
        socket->write(line({ { "ok", true }, { "progress", handled } }));
        socket->flush();
    };
    const qint64 id = m_scheduler->submit(job.user, job.key, job.items,
        command.progress ? std::function<void(int)>(progress) : std::function<void(int)>());
    if (id == 0)
        return refusal(
            QStringLiteral("작업을 큐에 저장하지 못했습니다: %1").arg(m_scheduler->queueError()));
    return { { "ok", true }, { "job", id } };
}

QJsonObject AgentServer::act(const AgentCommand &command)
{
    // An id the scheduler does not know comes back as a file with another id, and is refused
    // before any action.
    if (!command.all && m_scheduler->file(command.file).id != command.file)
        return refusal(
            QStringLiteral("\"file\" 필드: 파일 %1은(는) 큐에 없습니다").arg(command.file),
            QStringLiteral("file"));
    const qint64 id = command.file;
    switch (command.name) {
    case AgentCommand::Name::Pause:
        command.all ? m_scheduler->pauseAll() : m_scheduler->pause(id);
        break;
    case AgentCommand::Name::Resume:
        command.all ? m_scheduler->resumeAll() : m_scheduler->resume(id);
        break;
    case AgentCommand::Name::Cancel:
        command.all ? m_scheduler->cancelAll() : m_scheduler->cancel(id);
        break;
    // Every name not handled earlier ends here as a retry. For all files only failed and cancelled
    // ones are retried; for a single file the state is left to the scheduler.
    default:
        if (!command.all) {
            m_scheduler->retry(id);
            break;
        }
        for (const QueuedFile &file : m_scheduler->files()) {
            if (file.state == QueuedFile::Failed || file.state == QueuedFile::Cancelled)
                m_scheduler->retry(file.id);
        }
    }
    return { { "ok", true } };
}
