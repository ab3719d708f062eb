#pragma once

#include <QHash>
#include <QJsonObject>
#include <QLocalServer>
#include <QObject>

#include <functional>

class QLocalSocket;
class UploadScheduler;

// The agent's local socket. Each request is one JSON object on a line, each
// answer too: "submit" (user, key, items) answers once the job is committed,
// "status" lists the files (never the key), "counts" says how many files
// are in each state, "pause", "resume", "cancel" and
// "retry" act on one file ("file": id) or all ("file": 0).
class AgentServer : public QObject {
    Q_OBJECT

public:
    explicit AgentServer(UploadScheduler *scheduler, QObject *parent = nullptr);

    // Listens on the user's socket, replacing a stale one. The caller holds
    // the instance lock, so no other agent of the user can be listening.
    bool listen(QString &error);
    // What the "status" answer tells of the progress window, when one is shown.
    void setWindowReport(const std::function<QJsonObject()> &report) { m_windowReport = report; }

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);
    QJsonObject answer(const QJsonObject &command);

    UploadScheduler *m_scheduler;
    QLocalServer m_server;
    QHash<QLocalSocket *, QByteArray> m_pending;
    std::function<QJsonObject()> m_windowReport;
};
