#include "agent/retryschedule.h"

#include <QStringList>

namespace {
constexpr int hourOfMinutes = 60;
}

RetrySchedule::RetrySchedule()
    : RetrySchedule({ 0, 1000, 3000, 5000, 10000, 30000, 60000 }, hourOfMinutes)
{
}

RetrySchedule::RetrySchedule(const QList<int> &delaysMs, int lastRepeats)
    : m_delaysMs(delaysMs)
    , m_lastRepeats(lastRepeats)
{
}

RetrySchedule RetrySchedule::fromEnvironment()
{
    const QString text = qEnvironmentVariable("PAXENDO_AGENT_RETRY_MS");
    QList<int> delays;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int delay = part.trimmed().toInt(&ok);
        if (!ok || delay < 0)
            return RetrySchedule();
        delays.append(delay);
    }
    return delays.isEmpty() ? RetrySchedule() : RetrySchedule(delays, hourOfMinutes);
}

int RetrySchedule::delayMs(int attempt) const
{
    if (attempt < 0 || m_delaysMs.isEmpty())
        return -1;
    if (attempt < m_delaysMs.size() - 1)
        return m_delaysMs.at(attempt);
    return attempt < m_delaysMs.size() - 1 + m_lastRepeats ? m_delaysMs.last() : -1;
}
