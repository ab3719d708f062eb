#include "tordexa/deadline.h"

#include <cstdlib>
#include <thread>

Deadline::Deadline(std::chrono::milliseconds budget)
    : m_end(Clock::now() + budget)
{
}

bool Deadline::expired() const
{
    return Clock::now() >= m_end;
}

int Deadline::interruptCallback(void *opaque)
{
    return static_cast<const Deadline *>(opaque)->expired() ? 1 : 0;
}

void Deadline::startWatchdog(std::chrono::milliseconds hardLimit, int exitCode)
{
    std::thread([hardLimit, exitCode] {
        std::this_thread::sleep_for(hardLimit);
        // Nothing usable is on standard output yet: results are written
        // under temporary names and the answer is printed last.
        std::_Exit(exitCode);
    }).detach();
}
