#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A process whose child inherits no descriptor (Windows: handle) of this one
// but its standard input, output and error. A descriptor that some library
// of ours opened without close-on-exec (the web engine's sockets and files,
// say) would otherwise live on in the child for as long as it runs and keep
// the other end waiting. Every program we start goes through this class.
class ChildProcess : public QProcess {
    Q_OBJECT

public:
    explicit ChildProcess(QObject *parent = nullptr);

    // A program started on its own: in a session of its own, not waited
    // for, its standard input the null device, its output and errors
    // appended to a file (created owner-only) or dropped.
    struct Detached {
        QString program; // a path; no search of PATH
        QStringList arguments;
        QString workingDirectory; // "": this process's
        QString outputFile; // "": the null device
    };
    // Starts it; the started process's id goes to pid. False when the
    // program could not be started (not found, not executable, no memory).
    static bool launchDetached(const Detached &start, qint64 *pid = nullptr);

protected:
    void setupChildProcess() override;
};
