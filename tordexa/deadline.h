#pragma once

#include <chrono>

// The time the extractor may spend. Work checks expired() and stops taking
// new steps; FFmpeg's reads are broken off through interruptCallback. The
// watchdog ends the process when even that does not return in time (a read
// that blocks), so the caller's own limit is never reached.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds budget);

    bool expired() const;
    // For AVIOInterruptCB: opaque is a Deadline.
    static int interruptCallback(void *opaque);
    // Ends the process with exitCode once hardLimit has passed from now.
    static void startWatchdog(std::chrono::milliseconds hardLimit, int exitCode);

private:
    Clock::time_point m_end;
};
