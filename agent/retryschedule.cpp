/*
 * Works out how long a transfer waits before its next attempt. delayMs() looks up the nominal
 * wait, which waitMs() randomises or replaces with the server's; askedWaitMs() reads such a wait
 * from an answer through retryAfterMs(). A result of -1 means there is no wait to give.
 */
#include "agent/retryschedule.h"

#include <QLocale>
#include <QRandomGenerator>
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
        // One bad entry discards the whole list: "0,x,20" gives the default schedule.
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
    // The last wait serves m_lastRepeats times in all: with the default's seven waits and 60
    // repeats, attempts 6 to 65 wait 60 s and attempt 66 gets -1.
    return attempt < m_delaysMs.size() - 1 + m_lastRepeats ? m_delaysMs.last() : -1;
}

int RetrySchedule::waitMs(int attempt, int retryAfterMs) const
{
    const int nominal = delayMs(attempt);
    if (nominal < 0)
        return -1;
    const double draw = QRandomGenerator::global()->generateDouble();
    if (retryAfterMs >= 0)
        return retryAfterMs + int(retryAfterMs * spread * draw);
    // The factor runs from 0.8 to about 1.2, so 1000 ms becomes roughly 800 to 1200 ms.
    return qMax(0, int(nominal * (1.0 - spread + 2 * spread * draw)));
}

int RetrySchedule::retryAfterMs(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    qint64 ms = -1;
    bool digits = true;
    for (const char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        // More digits than any bound needs would overflow the number.
        ms = text.size() > 9 ? maxRetryAfterMs : text.toLongLong() * 1000;
    } else {
        // "Sun, 06 Nov 1994 08:49:37 GMT", the one form servers send today.
        QDateTime at = QLocale::c().toDateTime(
            QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        if (!at.isValid())
            return -1;
        // The quoted 'GMT' is matched as mere text, leaving a local time; this keeps the clock
        // reading and declares it UTC.
        at.setTimeSpec(Qt::UTC);
        ms = qMax<qint64>(0, now.msecsTo(at));
    }
    return int(qMin<qint64>(ms, maxRetryAfterMs));
}

int RetrySchedule::askedWaitMs(int status, const QByteArray &retryAfter)
{
    return status == 429 || status == 503
        ? retryAfterMs(retryAfter, QDateTime::currentDateTimeUtc())
        : -1;
}
