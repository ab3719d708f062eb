#pragma once

#include <QHash>
#include <QJsonObject>
#include <QLocalServer>
#include <QObject>

#include <functional>

class QLocalSocket;
class UploadScheduler;

// What a shown progress window offers the socket: its report for the
// "status" answer, and "show".
struct AgentWindow {
    std::function<QJsonObject()> report;
    std::function<void()> show;
};

// The agent's local socket. Each request is one JSON object on a line, each
// answer too: "submit" (user, key, items) answers once the job is committed,
// "status" lists the files (never the key), "counts" says how many files
// are in each state, "pause", "resume", "cancel" and
// "retry" act on one file ("file": id) or all ("file": 0), "show" brings
// the progress window to the front (a second start of the agent asks so).
class AgentServer : public QObject {
    Q_OBJECT

public:
    explicit AgentServer(UploadScheduler *scheduler, QObject *parent = nullptr);

    // Listens on the user's socket, replacing a stale one. The caller holds
    // the instance lock, so no other agent of the user can be listening.
    bool listen(QString &error);
    // The progress window, when there is a display to show it on.
    void setWindow(const AgentWindow &window) { m_window = window; }

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);
    QJsonObject answer(const QJsonObject &command);

    UploadScheduler *m_scheduler;
    QLocalServer m_server;
    QHash<QLocalSocket *, QByteArray> m_pending;
    AgentWindow m_window;
};
