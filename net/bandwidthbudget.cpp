#include "net/bandwidthbudget.h"

#include <cmath>

BandwidthBudget::BandwidthBudget(qint64 bytesPerSecond, QObject *parent)
    : QObject(parent)
{
    setBytesPerSecond(bytesPerSecond);
}

void BandwidthBudget::setBytesPerSecond(qint64 bytesPerSecond)
{
    m_rate = qMax<qint64>(0, bytesPerSecond);
    // The new rate starts from a full bucket: a change never stalls a body
    // for what the old rate owed.
    m_tokens = double(burst());
    m_clock.start();
    emit changed();
}

qint64 BandwidthBudget::burst() const
{
    return qMax(minimumBurst, m_rate / 20);
}

void BandwidthBudget::refill()
{
    const qint64 elapsedNs = m_clock.nsecsElapsed();
    m_clock.start();
    m_tokens = std::min(double(burst()), m_tokens + double(m_rate) * double(elapsedNs) / 1e9);
}

qint64 BandwidthBudget::take(qint64 wanted, int &waitMs)
{
    waitMs = 0;
    if (m_rate == 0 || wanted <= 0)
        return qMax<qint64>(0, wanted);
    refill();
    const qint64 granted = std::min(wanted, qint64(m_tokens));
    if (granted > 0) {
        m_tokens -= double(granted);
        return granted;
    }
    // Until a small block's worth is back: asking sooner would only send
    // tiny pieces.
    const double missing = double(std::min(wanted, minimumBurst)) - m_tokens;
    waitMs = qMax(1, int(std::ceil(missing * 1000.0 / double(m_rate))));
    return 0;
}
