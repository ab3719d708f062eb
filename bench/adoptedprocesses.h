#pragma once

#include <QList>

// What a bench's programs leave running when they end (the upload agent that
// hovlink starts, the helper processes of a web engine) is adopted by the
// bench instead of the init process, so that the bench can end it and no run
// finds the processes of an earlier one.
class AdoptedProcesses {
public:
    // Makes this process the subreaper of its descendants; false when the
    // kernel refuses.
    static bool adopt();

    struct Ended {
        int terminated = 0; // ended by SIGTERM
        int killed = 0; // still there after the grace time: SIGKILL
    };
    // Ends every child that is not in keep (the children the bench still
    // runs through QProcess): SIGTERM, as a logout does, and SIGKILL for
    // those still there after graceMs; each is reaped.
    static Ended endAll(const QList<qint64> &keep, int graceMs = 10000);
};
