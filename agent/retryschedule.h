#pragma once

#include <QList>
#include <QString>

// The waits between the attempts of one transfer: 0, 1, 3, 5, 10 and 30 s,
// then every 60 s for an hour. Tests inject their own waits (in ms) through
// the agent's environment, "PAXENDO_AGENT_RETRY_MS" = "0,10,20"; the last
// wait repeats as often as the default's last one does.
class RetrySchedule {
public:
    RetrySchedule();
    RetrySchedule(const QList<int> &delaysMs, int lastRepeats);

    // The schedule of the environment, or the default one.
    static RetrySchedule fromEnvironment();

    // The wait before retry number attempt (0 for the first retry), or -1
    // when the schedule is used up and the transfer fails for good.
    int delayMs(int attempt) const;

private:
    QList<int> m_delaysMs;
    int m_lastRepeats = 0;
};
