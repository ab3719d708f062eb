#pragma once

#include <QObject>
#include <QStringList>

// The upload engine: collects the items of one upload and hands them, with
// the user and the upload key, to the user's upload agent, which sends the
// files on its own after the caller has ended. "UpLoadEnd" returns once the
// agent has stored the job, or, when no agent can be reached or started in
// time, once the job is kept in the spool for the agent's next start; while
// it waits, the caller's events (not its user input) are processed.
class AgentEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Jobs kept in the spool because no agent could be reached are taken in
    // by the agent when it starts: when some wait and no agent answers, start
    // one (without waiting for it). Called when the engine is created.
    static void sendSpooledJobs();

    // The bound on reaching the agent (starting it included) and on each
    // silence of it while the job is handed over.
    static constexpr int handOverTimeoutMs = 15000;

public slots:
    void UpLoadInit();
    void UpLoadInfo(const QString &item);
    // Empty when the agent took the job; otherwise what became of it and why,
    // in words for the seller (kept in the spool for the agent's next start,
    // or not even that).
    QString UpLoadEnd(const QString &userId, const QString &key);

private:
    QStringList m_items;
};
