#include "base/childprocess.h"

#include <QFile>

#include <vector>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs in the child between fork and exec, where only async-signal-safe
// calls may be made. close_range marks every descriptor above the standard
// three in one call (Linux 5.11); older kernels get one fcntl per possible
// descriptor.
void closeAllButStandardOnExec()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    struct rlimit limit { };
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        ? limit.rlim_cur
        : 65536;
    for (rlim_t fd = 3; fd < last; ++fd) {
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

bool writeExactly(int fd, const void *data, size_t size)
{
    ssize_t written = 0;
    do
        written = ::write(fd, data, size);
    while (written < 0 && errno == EINTR);
    return written == ssize_t(size);
}

bool readExactly(int fd, void *data, size_t size)
{
    ssize_t got = 0;
    do
        got = ::read(fd, data, size);
    while (got < 0 && errno == EINTR);
    return got == ssize_t(size);
}

// What the grandchild needs, prepared before the fork: nothing may be
// allocated after it.
struct Exec {
    QByteArray program;
    std::vector<QByteArray> arguments;
    std::vector<char *> argv;
    QByteArray workingDirectory;
    int input = -1;
    int output = -1;

    explicit Exec(const ChildProcess::Detached &start)
        : program(QFile::encodeName(start.program))
        , workingDirectory(QFile::encodeName(start.workingDirectory))
    {
        arguments.push_back(program);
        for (const QString &argument : start.arguments)
            arguments.push_back(argument.toLocal8Bit());
        for (QByteArray &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        output = start.outputFile.isEmpty()
            ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
            : ::open(QFile::encodeName(start.outputFile).constData(),
                O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    ~Exec()
    {
        for (const int fd : { input, output }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    Exec(const Exec &) = delete;
    Exec &operator=(const Exec &) = delete;

    // In the grandchild: the standard three, a clean signal state, exec.
    [[noreturn]] void run(int errorPipe) const
    {
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        struct sigaction standard { };
        standard.sa_handler = SIG_DFL;
        for (const int signal : { SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP })
            ::sigaction(signal, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!workingDirectory.isEmpty() && ::chdir(workingDirectory.constData()) != 0) {
            const int error = errno;
            writeExactly(errorPipe, &error, sizeof(error));
            ::_exit(127);
        }
        closeAllButStandardOnExec();
        ::execv(program.constData(), argv.data());
        const int error = errno;
        writeExactly(errorPipe, &error, sizeof(error));
        ::_exit(127);
    }
};

} // namespace

ChildProcess::ChildProcess(QObject *parent)
    : QProcess(parent)
{
}

// Qt calls this in the child after it has set up the standard three.
void ChildProcess::setupChildProcess()
{
    closeAllButStandardOnExec();
}

// Two forks, as QProcess::startDetached does, so the program is not our
// child and leaves no zombie; unlike it, nothing of ours stays open in it.
// The pid pipe brings back the grandchild's id, the error pipe the reason
// of a failed exec (it closes without a word when exec succeeds).
bool ChildProcess::launchDetached(const Detached &start, qint64 *pid)
{
    const Exec exec(start);
    int pidPipe[2];
    int errorPipe[2];
    if (exec.input < 0 || exec.output < 0 || ::pipe2(pidPipe, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            exec.run(errorPipe[1]);
        writeExactly(pidPipe[1], &grandchild, sizeof(grandchild));
        ::_exit(grandchild > 0 ? 0 : 1);
    }
    ::close(pidPipe[1]);
    ::close(errorPipe[1]);
    pid_t started = -1;
    const bool forked
        = child > 0 && readExactly(pidPipe[0], &started, sizeof(started)) && started > 0;
    int error = 0;
    const bool failed = forked && readExactly(errorPipe[0], &error, sizeof(error));
    ::close(pidPipe[0]);
    ::close(errorPipe[0]);
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    }
    if (!forked || failed)
        return false;
    if (pid)
        *pid = started;
    return true;
}
