/*
 * Routes the messages of Qt's logging to a rotating log file and, unless told otherwise, to the
 * standard error. The install() function opens the log, puts it and the echo choice into shared
 * state under a mutex, and only then registers handle(), which formats each message and writes it
 * to the file under that mutex.
 */
#include "agent/agentlog.h"

#include "base/rotatinglog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdio>

Q_LOGGING_CATEGORY(lcAgent, "paxendo.agent")
Q_LOGGING_CATEGORY(lcAgentUpload, "paxendo.agent.upload")

namespace AgentLog {

namespace {

    // Messages come from any thread.
    QMutex logMutex;
    // Null until the first install() succeeds; handle() skips the file while it is.
    RotatingLog *installed = nullptr;
    bool echoed = true;

    const char *levelName(QtMsgType type)
    {
        switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
        }
        return "?";
    }

    void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QByteArray text = message.toUtf8();
        // Time, level and category come before the text; a message with line breaks of its own
        // spans several lines of the file.
        const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1()
            + ' ' + levelName(type) + ' ' + (context.category ? context.category : "default") + ": "
            + text + '\n';
        {
            const QMutexLocker locker(&logMutex);
            if (installed)
                installed->write(line);
        }
        // The standard error keeps the bare message, as before the log file.
        if (echoed) {
            std::fprintf(stderr, "%s\n", text.constData());
            std::fflush(stderr);
        }
    }

} // namespace

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("logs"));
}

bool ensureFolder()
{
    // An existing folder passes mkpath() too, and its permissions are then narrowed as well.
    return QDir().mkpath(folder())
        && QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString path()
{
    return QDir(folder()).filePath(QStringLiteral("uploadagent.log"));
}

bool install(QString &error, Echo echo)
{
    auto *log = new RotatingLog(path(), capBytes, keptFiles);
    // Opened before the swap, so a failure leaves an earlier log and handler in place.
    if (!log->open(error)) {
        delete log;
        return false;
    }
    {
        // Under the lock no thread can be writing to the old log while it is deleted.
        const QMutexLocker locker(&logMutex);
        delete installed;
        // Lives until the process ends: messages may come until the very end.
        installed = log;
        echoed = echo == Echo::StandardError;
    }
    qInstallMessageHandler(handle);
    return true;
}

} // namespace AgentLog
