#include "tests/common/windowmanager.h"

#include <QDeadlineTimer>

namespace {

const char readyLine[] = "windowmanager-ready";

} // namespace

WindowManager::WindowManager()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_process.setProcessEnvironment(env);
    // Its messages go to the test's output; stdout carries only the line of
    // the start-up command, which openbox runs once it has taken over the
    // display.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("openbox"),
        { QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
            QStringLiteral("echo ") + QLatin1String(readyLine) });
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    while (!m_ready && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        output += m_process.readAll();
        m_ready = output.split('\n').contains(readyLine);
    }
    if (!m_ready)
        qWarning("openbox did not start: %s", output.constData());
}

WindowManager::~WindowManager()
{
    m_process.terminate();
    m_process.waitForFinished();
}
