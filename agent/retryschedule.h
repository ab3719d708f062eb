#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The waits between the attempts of one transfer: 0, 1, 3, 5, 10 and 30 s,
// then every 60 s for an hour. Tests inject their own waits (in ms) through
// the agent's environment, "PAXENDO_AGENT_RETRY_MS" = "0,10,20"; the last
// wait repeats as often as the default's last one does.
class RetrySchedule {
public:
    // A server's Retry-After is waited for at most this long at a time.
    static constexpr int maxRetryAfterMs = 10 * 60 * 1000;
    // Each wait is spread at random by this share either way.
    static constexpr double spread = 0.2;

    RetrySchedule();
    RetrySchedule(const QList<int> &delaysMs, int lastRepeats);

    // The schedule of the environment, or the default one.
    static RetrySchedule fromEnvironment();

    // The wait before retry number attempt (0 for the first retry), or -1
    // when the schedule is used up and the transfer fails for good.
    int delayMs(int attempt) const;
    // The wait actually taken: delayMs() spread at random by ±20 %, so the
    // agents that failed together (a server restarted) do not come back
    // together; with the server's Retry-After (retryAfterMs ≥ 0) that wait
    // instead, never shortened, spread upward only. -1 when used up.
    int waitMs(int attempt, int retryAfterMs = -1) const;

    // Retry-After in ms: delay seconds or an HTTP date (past: 0), bounded by
    // maxRetryAfterMs; -1 when absent or unreadable.
    static int retryAfterMs(const QByteArray &value, const QDateTime &now);
    // The wait an answer asked for: its Retry-After on 429 and 503 (the
    // statuses that ask a client to come back later), else -1.
    static int askedWaitMs(int status, const QByteArray &retryAfter);

private:
    QList<int> m_delaysMs;
    int m_lastRepeats = 0;
};
