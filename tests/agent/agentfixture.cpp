#include "tests/agent/agentfixture.h"

#include "agent/agentclient.h"

#include <QDir>
#include <QJsonDocument>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {
constexpr int agentTimeoutMs = 10000;
}

AgentFixture::AgentFixture()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

AgentFixture::~AgentFixture()
{
    kill();
}

QProcessEnvironment AgentFixture::environment(Display display)
{
    // Without a display: the agent that only logs. The one the engine starts
    // from the test process inherits its offscreen display and shows its window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display == Display::None) {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    return environment;
}

bool AgentFixture::start(Display display, int maxOpenFiles, const QStringList &arguments)
{
    m_process.setProcessEnvironment(environment(display));
    const QString program = QStringLiteral(PAXENDO_PROGRAM_DIR "/uploadagent");
    // prlimit becomes the agent: the child's id stays the agent's.
    if (maxOpenFiles > 0)
        m_process.start(QStringLiteral("prlimit"),
            QStringList {
                QStringLiteral("--nofile=%1").arg(maxOpenFiles), QStringLiteral("--"), program }
                + arguments);
    else
        m_process.start(program, arguments);
    if (!m_process.waitForStarted(agentTimeoutMs))
        return false;
    // It answers once its queue is open and its socket listens; what an
    // earlier run wrote does not count.
    const int from = m_output.size();
    while (m_process.waitForReadyRead(agentTimeoutMs)) {
        m_output += QString::fromUtf8(m_process.readAll());
        if (m_output.indexOf(QStringLiteral("[uploadagent] 시작"), from) >= 0)
            return true;
    }
    qWarning("the agent did not start listening (state %d, exit %d): %s", int(m_process.state()),
        m_process.exitCode(), qPrintable(m_output.mid(from)));
    return false;
}

void AgentFixture::kill()
{
    QString reason;
    const QJsonObject status = AgentClient::request(
        { { QStringLiteral("cmd"), QStringLiteral("status") } }, agentTimeoutMs, reason);
    const qint64 pid = status.value(QLatin1String("pid")).toVariant().toLongLong();
    // The child goes whether or not it answered; a detached agent that answered goes too.
    const bool child = m_process.state() != QProcess::NotRunning;
    if (child) {
        m_process.kill();
        m_process.waitForFinished(agentTimeoutMs);
    }
    if (pid > 0 && (!child || m_process.processId() != pid)) {
        ::kill(pid_t(pid), SIGKILL);
        ::waitpid(pid_t(pid), nullptr, 0);
    }
    output();
}

int AgentFixture::terminate()
{
    if (m_process.state() != QProcess::Running)
        return -1;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    const bool ended = m_process.waitForFinished(agentTimeoutMs);
    output();
    return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QJsonObject AgentFixture::status() const
{
    QString reason;
    return AgentClient::request(
        { { QStringLiteral("cmd"), QStringLiteral("status") } }, agentTimeoutMs, reason);
}

QJsonArray AgentFixture::files() const
{
    return status().value(QLatin1String("files")).toArray();
}

QJsonObject AgentFixture::file(const QString &name) const
{
    const QJsonArray all = files();
    for (const QJsonValue &value : all) {
        if (value.toObject().value(QLatin1String("name")).toString() == name)
            return value.toObject();
    }
    return QJsonObject();
}

QString AgentFixture::state(const QString &name) const
{
    return file(name).value(QLatin1String("state")).toString();
}

QString AgentFixture::output()
{
    // What the pipe holds too: a status answer on the socket may arrive before
    // the event loop has read the lines the agent wrote just before it.
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(0)) { }
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

QString AgentFixture::dataFolder()
{
    return QDir::home().filePath(QStringLiteral(".local/share/Paxendo/zezar_ivoduv"));
}

void AgentFixture::clearData()
{
    QDir(dataFolder()).removeRecursively();
}
