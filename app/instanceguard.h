#pragma once

#include <QString>

#include <memory>

// Lets one copy of stowline run per user and session. A second start of the
// same user in the same session finds the guard taken; another user, or the
// same user on another display, takes a guard of its own.
//
// On Unix the guard is a lock file in the user's own runtime folder
// ($XDG_RUNTIME_DIR, mode 0700), named after the display, locked with
// flock(): the kernel drops the lock with the last descriptor of the holder
// however it ends, so a crashed or killed copy never blocks the next start.
// On Windows it is a named shared-memory section, which lives in the
// session's own namespace and vanishes with its last holder.
class InstanceGuard {
public:
    // The session is what tells apart the copies of one user that may run
    // side by side; by default the display of the environment.
    explicit InstanceGuard(const QString &session = currentSession());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // Takes the guard and keeps it until the object goes. False when another
    // running copy holds it. When the guard cannot be made at all (no
    // runtime folder), the program runs unguarded rather than not at all.
    bool claim();
    // The process id of the copy that holds the guard, read after a failed
    // claim(); 0 while that copy has not written it yet.
    qint64 holderPid() const;

    // The display of the environment: on Unix DISPLAY without its screen
    // number, else WAYLAND_DISPLAY; "console" without either.
    static QString currentSession();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
