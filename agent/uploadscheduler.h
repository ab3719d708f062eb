#pragma once

#include "agent/queuedfile.h"
#include "agent/reachabilityprobe.h"
#include "agent/retryschedule.h"
#include "net/bandwidthbudget.h"
#include "net/httpheaders.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

class HttpRequest;
class TusUpload;
class UploadQueue;

// Runs the queue: asks the site which local file each item is, checks each
// file, and sends the waiting ones a few at a time, retrying what a network
// failure or a busy server interrupted on a growing schedule. Every change of
// a file is stored in the queue before it is announced.
class UploadScheduler : public QObject {
    Q_OBJECT

public:
    struct Options {
        int parallelFiles = 2;
        qint64 bytesPerSecond = 0; // over all files; 0: no limit
        RetrySchedule retries;
    };

    UploadScheduler(UploadQueue *queue, const Options &options, QObject *parent = nullptr);
    ~UploadScheduler() override;

    // The options of the settings store and the environment.
    static Options optionsFromSettings();

    // Commits the job to the queue and starts it; 0 when it could not be stored.
    // progress: see UploadQueue::addJob.
    qint64 submit(const QString &user, const QString &key, const QStringList &items,
        const std::function<void(int)> &progress = {});
    // Carries on with what the queue holds (after a start).
    void start();
    // For the end of the program: stops every file being sent, writes down
    // how far each got and leaves it waiting for the next start; nothing more
    // is started.
    void stop();

    // Lookups of the site in flight at once; more jobs wait their turn, so a
    // flood of jobs shares a few connections instead of opening one each.
    static constexpr int maxLookups = 2;

    const Options &options() const { return m_options; }
    // Applies at once: more files start, or the newest of those sent beyond
    // the number wait again (they go on from the server's offset).
    void setParallelFiles(int count);
    // The total of all files (0: no limit), applied to those under way at once.
    void setBandwidthLimit(qint64 bytesPerSecond);

    void pause(qint64 id);
    void resume(qint64 id);
    void cancel(qint64 id);
    void retry(qint64 id);
    // Pausing all also holds the files of jobs that arrive afterwards, until
    // all resume; a file resumed or retried by itself meanwhile is sent.
    void pauseAll();
    void resumeAll();
    bool isHeld() const { return m_held; }
    void cancelAll();

    // Takes the files in the given states (finished ones) of the jobs created
    // before the time (null: of all jobs) out of the queue; filesRemoved
    // follows when any went. The number removed.
    int removeFinished(
        const QList<QueuedFile::State> &states, const QDateTime &createdBefore = QDateTime());
    // What "완료 항목 지우기" does: the done, merged and cancelled files of
    // every job leave the queue; failed and unfinished ones stay.
    int clearFinished();

    QList<QueuedFile> files() const;
    // Whether any file is still to be sent (or being sent).
    bool hasUnfinished() const;
    QueuedFile file(qint64 id) const;
    // The server's offset as last reported, live while a file is sent.
    qint64 offsetOf(qint64 id) const;
    // Milliseconds until a retrying file tries again, or -1.
    qint64 retryInMs(qint64 id) const;
    // The state of every file for the agent's clients; never the key.
    QJsonArray status() const;
    // How many files are in each state, by the state's name.
    QJsonObject counts() const;
    // What the user was told of the queue itself in this run (a rebuild, a
    // write the disk refused and its end), oldest first.
    QStringList notices() const { return m_notices; }
    // The notices of the queue's rebuilds alone.
    QStringList rebuildNotices() const { return m_rebuildNotices; }
    // Why nothing is sent while the queue takes no writes; "" while it does.
    QString stoppedText() const { return m_unwritable ? m_stoppedText : QString(); }
    // Why the queue refused the last change, for the user.
    QString queueError() const;

    // While the queue takes no writes (a full disk), it is tried again this
    // often; nothing is sent meanwhile.
    static constexpr int queueProbeMs = 1000;

signals:
    void fileChanged(qint64 id);
    void progressed(qint64 id, qint64 offset);
    void jobArrived(qint64 job);
    void jobFinished(qint64 job, int done, int failed);
    void filesRemoved();
    // The queue had to be rebuilt; text says what became of it.
    void queueNotice(const QString &text);
    // The queue took no write (a full disk): sending stops until it does
    // again (writesResumed), once for each such stretch, not for every try.
    void writesStopped(const QString &text);
    void writesResumed(const QString &text);

private:
    void pump();
    // One exchange with a host of the site on the scheduler's kept
    // connections; done sees it finished, whatever its outcome.
    void ask(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
        const QByteArray &body, qint64 maxAnswerBytes,
        const std::function<void(const HttpRequest &)> &done);
    void learnCapabilities();
    void resolveJob(qint64 job);
    void onResolved(qint64 job, const HttpRequest &exchange);
    // Checks the files of the job from the index from on, a part at a time.
    void checkFiles(qint64 job, const QSharedPointer<const QList<QueuedFile>> &files, int from,
        const QHash<QString, QString> &entryOfIndex, const QHash<QString, QString> &indexOfEntry);
    static QueuedFile inspect(QueuedFile file, const QHash<QString, QString> &entryOfIndex,
        const QHash<QString, QString> &indexOfEntry);
    void settle(QueuedFile file);
    void failResolving(qint64 job, const QString &reason);
    void startFile(const QueuedFile &file);
    void onFailed(qint64 id, const QString &reason, bool retry, int retryAfterMs);
    // False when the queue did not take the change (see refusedWrite).
    bool setState(qint64 id, QueuedFile::State state, const QString &reason = QString());
    // The queue took no change: nothing starts, since nothing that happens
    // could be written down, until a write goes through again (probeQueue).
    void refusedWrite();
    void probeQueue();
    void checkJobEnd(qint64 job);
    void keepAddress(qint64 id, const QString &url);
    void drop(qint64 id);
    void terminateUpload(const QString &url);
    void sendFewer();
    void retryNow();

    UploadQueue *m_queue;
    Options m_options;
    // Every file's body draws on it: one file alone gets the whole limit.
    BandwidthBudget m_budget;
    // Armed while files wait for a retry: they go at once when the network is back.
    ReachabilityProbe m_probe;
    enum class Capabilities { Unknown, Asking, Known } m_capabilities = Capabilities::Unknown;
    qint64 m_maxUploadSize = 0; // the server's Tus-Max-Size; 0: not said
    bool m_canDeferLength = false; // the server's Tus-Extension has creation-defer-length
    QHash<qint64, TusUpload *> m_active;
    QHash<qint64, qint64> m_offsets;
    QHash<qint64, int> m_attempts;
    QHash<qint64, qint64> m_retryAt; // ms since the epoch
    QSet<qint64> m_askedWait; // retrying after the wait their server asked for
    QSet<qint64> m_resolving; // jobs whose lookup is in flight or waits for its retry
    int m_lookups = 0; // in flight
    QList<qint64> m_lookupTurns; // jobs waiting for a lookup of their own
    bool m_stopped = false;
    QHash<qint64, int> m_jobAttempts;
    QSet<qint64> m_endedJobs;
    bool m_held = false;
    QSet<qint64> m_released; // sent although all are held
    QStringList m_notices;
    QStringList m_rebuildNotices;
    bool m_unwritable = false;
    QString m_stoppedText;
};
