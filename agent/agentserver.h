#pragma once

#include "agent/agentjob.h"
#include "agent/agentlistener.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QLocalSocket;
struct AgentCommand;
class UploadScheduler;

// What a shown progress window offers the socket: its report for the
// "status" answer, and "show".
struct AgentWindow {
    std::function<QJsonObject()> report;
    std::function<void()> show;
};

// The agent's local socket. Each request is one JSON object on a line, each
// answer too (see AgentCommand): "submit" (user, key, items, in parts with
// "more": true before the last) answers once the whole job is committed,
// with progress lines before while it is stored when asked ("progress"),
// "status" lists the files (never the key), "counts" says how many files are
// in each state, "pause", "resume", "cancel" and "retry" act on one file
// ("file": id) or on all ("file": "all"), "show" brings the progress window
// to the front (a second start of the agent asks so). A malformed request is answered
// with an error naming its field and changes nothing. Only processes of the
// agent's own user are served, and no client can hold more than its share:
// clients, a request's size, the answers a client leaves unread and the parts
// held for unfinished jobs are all bounded.
class AgentServer : public QObject {
    Q_OBJECT

public:
    // Clients connected at once, and at most a quarter of the open-file
    // limit, so that the queue and the transfers keep their descriptors; one
    // more takes the place of the one silent longest, as does a connection
    // for which no descriptor is left.
    static constexpr int maxClients = 128;
    // Answers a client has not read; one that asks again past this is dropped.
    static constexpr qint64 maxUnsentBytes = 1024 * 1024;
    // Item text held over all clients for jobs whose last part has not come.
    static constexpr qint64 maxHeldLength = 2 * AgentJob::maxJobLength;

    explicit AgentServer(UploadScheduler *scheduler, QObject *parent = nullptr);
    ~AgentServer() override;

    // Listens on the user's sockets (AgentEndpoint::socketPaths), replacing
    // stale ones; the first must open. The caller holds the instance lock, so
    // no other agent of the user can be listening.
    bool listen(QString &error);
    // The progress window, when there is a display to show it on.
    void setWindow(const AgentWindow &window) { m_window = window; }

private:
    struct Client {
        QByteArray buffer; // the start of a request line
        quint64 lastHeard = 0; // the server's count of events when it last sent
        AgentJob job; // the parts of a job received so far
        qint64 heldLength = 0;
    };

    void onConnected(QLocalSocket *socket);
    void onReadable(QLocalSocket *socket);
    void drop(QLocalSocket *socket, const QString &why = QString());
    bool dropSilentLongest();
    void warn(const QString &what);
    void release(Client &client);
    QJsonObject answer(QLocalSocket *socket, Client &client, const QByteArray &line);
    QJsonObject submit(QLocalSocket *socket, Client &client, const AgentCommand &command);
    QJsonObject act(const AgentCommand &command);

    UploadScheduler *m_scheduler;
    const int m_maxClients;
    std::vector<std::unique_ptr<AgentListener>> m_listeners;
    QHash<QLocalSocket *, Client> m_clients;
    quint64 m_events = 0;
    qint64 m_heldLength = 0;
    QHash<QString, quint64> m_warnings; // how often each kind was seen
    AgentWindow m_window;
};
