#pragma once

#include <QString>

// One file of the upload queue, as the queue stores it.
struct QueuedFile {
    // The order matters: stored as numbers.
    enum State {
        Resolving, // the site has not yet said which local file the item is
        Waiting,
        Sending,
        Paused,
        Retrying,
        Done,
        Failed,
        Cancelled,
        Merged, // the same file of the same upload is already queued in another job
    };
    static constexpr State lastState = Merged; // a state added after Merged moves it

    qint64 id = 0;
    qint64 job = 0;
    QString item; // as the caller handed it: a file index or an upload entry
    QString fileIdx;
    QString entry;
    QString path; // the local file
    QString name;
    qint64 size = -1;
    QString fingerprint;
    State state = Resolving;
    QString reason; // why it failed, for the user
    QString uploadUrl; // the server's upload, once created
    qint64 offset = 0; // bytes the server had at the last report
    // The file's modification time (ns since the epoch) when its upload was
    // created; 0: not known. A resume of a file changed since fails.
    qint64 modifiedNs = 0;
    // A creation that completes the upload at once (an empty file on a
    // server that cannot defer the length) went out and got no answer: the
    // server may hold the file, and a second creation could store it twice.
    bool creationUnanswered = false;

    // A finished file is not sent again unless a person asks for it.
    static bool isFinished(State state)
    {
        return state == Done || state == Failed || state == Cancelled || state == Merged;
    }
    bool isFinished() const { return isFinished(state); }
};
