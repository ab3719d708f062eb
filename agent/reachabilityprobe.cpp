/*
 * Two single-shot timers drive one socket: attempt() ends in onConnected() or onFailed(), and each
 * failure schedules the next attempt() until one connects or stop() is called.
 */
#include "agent/reachabilityprobe.h"

ReachabilityProbe::ReachabilityProbe(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_intervalMs(qMax(1, intervalMs))
{
    m_next.setSingleShot(true);
    m_giveUp.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &ReachabilityProbe::attempt);
    // A connection attempt that hangs (packets dropped) counts as failed.
    connect(&m_giveUp, &QTimer::timeout, this, &ReachabilityProbe::onFailed);
    connect(&m_socket, &QTcpSocket::connected, this, &ReachabilityProbe::onConnected);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &ReachabilityProbe::onFailed);
}

void ReachabilityProbe::watch(const QUrl &url)
{
    if (m_watching)
        return;
    m_watching = true;
    m_wasDown = false;
    m_url = url;
    attempt();
}

void ReachabilityProbe::stop()
{
    m_watching = false;
    m_next.stop();
    m_giveUp.stop();
    m_socket.abort();
}

void ReachabilityProbe::attempt()
{
    if (!m_watching)
        return;
    m_socket.abort();
    m_giveUp.start(m_intervalMs);
    const bool https = m_url.scheme() == QLatin1String("https");
    m_socket.connectToHost(m_url.host(), quint16(m_url.port(https ? 443 : 80)));
}

void ReachabilityProbe::onConnected()
{
    const bool news = m_wasDown;
    // Stopped before the signal goes out, so a directly connected slot may call watch() again at
    // once.
    stop();
    if (news)
        emit reachable();
}

void ReachabilityProbe::onFailed()
{
    // One attempt can fail twice, by time-out and by socket error; a running m_next shows the
    // failure is already handled, so the pause is not restarted.
    if (!m_watching || m_next.isActive())
        return;
    m_giveUp.stop();
    m_socket.abort();
    m_wasDown = true;
    m_next.start(m_intervalMs);
}
