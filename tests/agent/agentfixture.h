#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// The upload agent of the test's user as a real process: started as a child
// (its output kept) or by the engine (detached), asked for its state over its
// socket, and killed with SIGKILL. The test process is made the subreaper of
// its descendants, so a detached agent is reaped by it too.
class AgentFixture {
public:
    AgentFixture();
    ~AgentFixture();

    enum class Display { None, Inherited };

    // Starts the built agent as a child, without a display unless asked to
    // keep the test's, with at most maxOpenFiles open files when given (0:
    // the test's limit) and the arguments given; false when it did not start
    // listening.
    bool start(Display display = Display::None, int maxOpenFiles = 0,
        const QStringList &arguments = QStringList());
    // The environment the agent starts with.
    static QProcessEnvironment environment(Display display);
    // The child's process id, 0 when none runs.
    qint64 processId() const { return m_process.processId(); }
    // Kills whichever agent answers on the socket and waits until it is gone.
    void kill();
    // Ends the child as a logout does (SIGTERM); its exit code, or -1 when
    // it crashed or did not end.
    int terminate();
    // The agent's whole "status" answer; empty when none answers.
    QJsonObject status() const;
    // Every file of the queue, as the agent reports it; empty when none answers.
    QJsonArray files() const;
    QJsonObject file(const QString &name) const;
    // The state of a file ("waiting", "sending", "done", …), or "".
    QString state(const QString &name) const;
    // What the child agents wrote, all runs.
    QString output();

    // The agent's folder in the user's local application data.
    static QString dataFolder();
    // Removes the queue, the spool and the log, for a fresh user.
    static void clearData();

private:
    QProcess m_process;
    QString m_output;
};
