#include "agent/uploadscheduler.h"

#include "agent/agentlog.h"
#include "agent/localfilemap.h"
#include "agent/tusupload.h"
#include "agent/uploadentry.h"
#include "agent/uploadqueue.h"
#include "data/settingskeys.h"
#include "data/siteconfig.h"
#include "net/httprequest.h"
#include "site/sitessl.h"

#include <QDateTime>
#include <QDebug>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The lookup answer lists the files of one content; more than this is not read.
constexpr qint64 maxLookupAnswer = 4 * 1024 * 1024;
// The queue's record of the offset, written now and then while a file is sent.
constexpr qint64 offsetRecordStep = 8 * 1024 * 1024;
// The files of a job checked in one go on a worker thread.
constexpr int filesCheckedAtOnce = 256;

const char *const stateNames[] = { "resolving", "waiting", "sending", "paused", "retrying", "done",
    "failed", "cancelled", "merged" };

bool isIndex(const QString &item)
{
    return !item.isEmpty()
        && std::all_of(item.cbegin(), item.cend(), [](QChar c) { return c.isDigit(); });
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

UploadScheduler::UploadScheduler(UploadQueue *queue, const Options &options, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_options(options)
{
    m_options.parallelFiles = std::max(1, m_options.parallelFiles);
    m_budget.setBytesPerSecond(m_options.bytesPerSecond);
    connect(&m_probe, &ReachabilityProbe::reachable, this, &UploadScheduler::retryNow);
    m_queue->setNoticeHandler([this](const QString &text) {
        m_notices.append(text);
        m_rebuildNotices.append(text);
        emit queueNotice(text);
    });
}

UploadScheduler::~UploadScheduler()
{
    qDeleteAll(m_active);
}

UploadScheduler::Options UploadScheduler::optionsFromSettings()
{
    Options options;
    options.parallelFiles = std::max(1, SettingsKeys::uploadParallelFiles.read());
    options.bytesPerSecond = qint64(std::max(0, SettingsKeys::uploadBandwidthKiB.read())) * 1024;
    options.retries = RetrySchedule::fromEnvironment();
    return options;
}

qint64 UploadScheduler::submit(const QString &user, const QString &key, const QStringList &items,
    const std::function<void(int)> &progress)
{
    // The agent outlives the programs that start it: the hosts it sends to
    // are those of the configuration as it is now.
    SiteConfig::reload();
    m_capabilities = m_active.isEmpty() ? Capabilities::Unknown : m_capabilities;
    const qint64 job = m_queue->addJob(user, key, items, progress);
    if (job == 0) {
        qCWarning(lcAgentUpload).noquote()
            << "[uploadagent] 작업을 큐에 저장하지 못했습니다:" << m_queue->lastError();
        return 0;
    }
    qCInfo(lcAgentUpload).noquote()
        << "[uploadagent] 작업" << job << "접수: 사용자" << user << "항목" << items.size() << "개";
    m_endedJobs.remove(job);
    // The caller waits for the answer: the window and the sending come after it.
    QMetaObject::invokeMethod(
        this,
        [this, job] {
            emit jobArrived(job);
            pump();
        },
        Qt::QueuedConnection);
    return job;
}

void UploadScheduler::start()
{
    pump();
}

void UploadScheduler::stop()
{
    m_stopped = true;
    const QList<qint64> sending = m_active.keys();
    for (const qint64 id : sending) {
        drop(id);
        if (m_offsets.contains(id))
            m_queue->setOffset(id, m_offsets.value(id));
        m_queue->setState(id, QueuedFile::Waiting);
    }
}

QList<QueuedFile> UploadScheduler::files() const
{
    QList<QueuedFile> all = m_queue->files();
    // Rows a damaged page hid are listed again once the queue is rebuilt.
    if (m_queue->needsMending() && m_queue->mend())
        all = m_queue->files();
    return all;
}

bool UploadScheduler::hasUnfinished() const
{
    const QList<QueuedFile> all = m_queue->files();
    return std::any_of(
        all.cbegin(), all.cend(), [](const QueuedFile &file) { return !file.isFinished(); });
}

QueuedFile UploadScheduler::file(qint64 id) const
{
    return m_queue->file(id);
}

qint64 UploadScheduler::offsetOf(qint64 id) const
{
    // The queue is asked only for a file not sent in this run.
    const auto live = m_offsets.constFind(id);
    return live != m_offsets.constEnd() ? *live : m_queue->file(id).offset;
}

qint64 UploadScheduler::retryInMs(qint64 id) const
{
    const auto at = m_retryAt.constFind(id);
    return at == m_retryAt.constEnd() ? -1 : std::max<qint64>(0, *at - nowMs());
}

QJsonArray UploadScheduler::status() const
{
    QJsonArray all;
    for (const QueuedFile &file : files()) {
        all.append(QJsonObject { { QStringLiteral("id"), file.id },
            { QStringLiteral("job"), file.job }, { QStringLiteral("file_idx"), file.fileIdx },
            { QStringLiteral("name"), file.name }, { QStringLiteral("size"), file.size },
            { QStringLiteral("state"), QLatin1String(stateNames[file.state]) },
            { QStringLiteral("reason"), file.reason },
            { QStringLiteral("offset"), m_offsets.value(file.id, file.offset) } });
    }
    return all;
}

QJsonObject UploadScheduler::counts() const
{
    QJsonObject counts;
    const QHash<QueuedFile::State, int> byState = m_queue->stateCounts(0);
    for (auto it = byState.cbegin(); it != byState.cend(); ++it)
        counts.insert(QLatin1String(stateNames[it.key()]), it.value());
    return counts;
}

QString UploadScheduler::queueError() const
{
    return m_queue->lastError();
}

bool UploadScheduler::setState(qint64 id, QueuedFile::State state, const QString &reason)
{
    const bool stored = m_queue->setState(id, state, reason);
    if (state != QueuedFile::Retrying)
        m_retryAt.remove(id);
    emit fileChanged(id);
    if (!stored)
        refusedWrite();
    return stored;
}

void UploadScheduler::refusedWrite()
{
    if (m_unwritable || m_stopped)
        return;
    m_unwritable = true;
    m_stoppedText = QStringLiteral("업로드 큐에 기록하지 못해 전송을 멈췄습니다 (%1). "
                                   "기록할 수 있게 되면 이어서 보냅니다.")
                        .arg(m_queue->lastError());
    qCWarning(lcAgentUpload).noquote() << "[uploadagent]" << m_stoppedText;
    m_notices.append(m_stoppedText);
    emit writesStopped(m_stoppedText);
    QTimer::singleShot(queueProbeMs, this, &UploadScheduler::probeQueue);
}

// A file whose change was not written is still "sending" in the queue with
// no transfer of its own: it waits again, as after a restart, and goes on
// from the server's offset.
void UploadScheduler::probeQueue()
{
    if (m_stopped)
        return;
    if (!m_queue->takesWrites()) {
        QTimer::singleShot(queueProbeMs, this, &UploadScheduler::probeQueue);
        return;
    }
    QList<qint64> stale;
    for (const QueuedFile &file : m_queue->files(QueuedFile::Sending)) {
        if (!m_active.contains(file.id))
            stale.append(file.id);
    }
    bool stored = m_queue->beginChanges();
    for (const qint64 id : qAsConst(stale))
        stored = m_queue->setState(id, QueuedFile::Waiting) && stored;
    if (!stored || !m_queue->commitChanges()) {
        QTimer::singleShot(queueProbeMs, this, &UploadScheduler::probeQueue);
        return;
    }
    m_unwritable = false;
    const QString text = QStringLiteral("업로드 큐에 다시 기록할 수 있어 전송을 이어 갑니다.");
    qCInfo(lcAgentUpload).noquote() << "[uploadagent]" << text;
    m_notices.append(text);
    emit writesResumed(text);
    for (const qint64 id : qAsConst(stale))
        emit fileChanged(id);
    pump();
}

void UploadScheduler::pump()
{
    if (m_stopped || m_unwritable || !m_queue->mend())
        return;
    // The site's look-ups need nothing of the upload server: a slow one
    // (or its name still being resolved) holds only the transfers.
    for (const QueuedFile &file : m_queue->files(QueuedFile::Resolving)) {
        if (!m_resolving.contains(file.job))
            resolveJob(file.job);
    }
    if (m_capabilities != Capabilities::Known) {
        learnCapabilities();
        return;
    }
    if (m_active.size() >= m_options.parallelFiles)
        return;
    // While all are held only the files released one by one go, wherever they are in the queue.
    const QList<QueuedFile> waiting
        = m_queue->files(QueuedFile::Waiting, 0, m_held ? -1 : m_options.parallelFiles);
    for (const QueuedFile &file : waiting) {
        if (m_active.size() >= m_options.parallelFiles || m_unwritable)
            break;
        if (!m_active.contains(file.id) && (!m_held || m_released.contains(file.id)))
            startFile(file);
    }
}

void UploadScheduler::ask(const QByteArray &method, const QUrl &url, const HttpHeaders &headers,
    const QByteArray &body, qint64 maxAnswerBytes,
    const std::function<void(const HttpRequest &)> &done)
{
    HttpTransport transport = siteTransport();
    if (maxAnswerBytes > 0)
        transport.maxAnswerBytes = maxAnswerBytes;
    auto *exchange = new HttpRequest(transport, this);
    connect(exchange, &HttpRequest::finished, this, [exchange, done] {
        exchange->deleteLater();
        done(*exchange);
    });
    exchange->start(method, url, headers, body);
}

// One OPTIONS request per run tells the largest upload the server takes, so
// a bigger file fails with that reason before anything is created; without
// an answer the server's refusal of the creation tells.
void UploadScheduler::learnCapabilities()
{
    if (m_capabilities == Capabilities::Asking)
        return;
    m_capabilities = Capabilities::Asking;
    ask("OPTIONS", QUrl(SiteConfig::current().base(SiteConfig::Host::Upload)),
        { { "Tus-Resumable", "1.0.0" } }, QByteArray(), 0, [this](const HttpRequest &exchange) {
            bool ok = false;
            const qint64 maxSize = exchange.header("Tus-Max-Size").toLongLong(&ok);
            m_maxUploadSize = ok && maxSize > 0 ? maxSize : 0;
            const QByteArray extensions = exchange.header("Tus-Extension");
            m_canDeferLength = QByteArray(extensions)
                                   .replace(' ', QByteArray())
                                   .split(',')
                                   .contains("creation-defer-length");
            m_capabilities = Capabilities::Known;
            pump();
        });
}

void UploadScheduler::resolveJob(qint64 job)
{
    m_resolving.insert(job);
    if (m_lookups >= maxLookups) {
        m_lookupTurns.append(job);
        return;
    }
    ++m_lookups;
    const QByteArray body = "key=" + QUrl::toPercentEncoding(m_queue->keyOfJob(job));
    ask("POST",
        SiteConfig::current().url(
            SiteConfig::Host::Web, QStringLiteral("/module/upload_files.php")),
        { { "Content-Type", "application/x-www-form-urlencoded" } }, body, maxLookupAnswer,
        [this, job](const HttpRequest &exchange) {
            --m_lookups;
            if (!m_lookupTurns.isEmpty())
                resolveJob(m_lookupTurns.takeFirst());
            onResolved(job, exchange);
        });
}

void UploadScheduler::onResolved(qint64 job, const HttpRequest &exchange)
{
    const bool answered = exchange.error() == HttpRequest::Error::None;
    const int status = answered ? exchange.status() : 0;
    if (status == 403 || exchange.error() == HttpRequest::Error::Proxy) {
        m_resolving.remove(job);
        failResolving(job,
            status == 403 ? QStringLiteral("사이트가 업로드 키를 받아들이지 않았습니다")
                          : exchange.errorString());
        return;
    }
    const QJsonObject answer = QJsonDocument::fromJson(exchange.body()).object();
    if (status != 200 || !answer.value(QLatin1String("files")).isArray()) {
        const int delay = m_options.retries.waitMs(m_jobAttempts[job]++,
            RetrySchedule::askedWaitMs(status, exchange.header("Retry-After")));
        qCWarning(lcAgentUpload).noquote()
            << "[uploadagent] 작업" << job << "파일 목록 조회 실패"
            << (answered ? QStringLiteral("(HTTP %1)").arg(status) : exchange.errorString());
        if (delay < 0) {
            m_resolving.remove(job);
            failResolving(job, QStringLiteral("사이트에서 파일 목록을 받지 못했습니다"));
            return;
        }
        // Precise: a server's Retry-After is a lower bound, and coarse timers fire up to 5 % early.
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, job] { resolveJob(job); });
        return;
    }
    m_jobAttempts.remove(job);
    QHash<QString, QString> entryOfIndex;
    QHash<QString, QString> indexOfEntry;
    for (const QJsonValue &value : answer.value(QLatin1String("files")).toArray()) {
        const QString idx = value.toObject().value(QLatin1String("idx")).toString();
        const QString entry = value.toObject().value(QLatin1String("entry")).toString();
        entryOfIndex.insert(idx, entry);
        indexOfEntry.insert(entry, idx);
    }
    // The job stays "resolving" until its last file is checked.
    checkFiles(job,
        QSharedPointer<const QList<QueuedFile>>::create(m_queue->files(QueuedFile::Resolving, job)),
        0, entryOfIndex, indexOfEntry);
}

// A few hundred files at a time on a worker thread: reading the files takes
// long for a big job, and the agent keeps answering its socket meanwhile.
// Each part's outcome is stored as it comes, so the files are sent early.
void UploadScheduler::checkFiles(qint64 job, const QSharedPointer<const QList<QueuedFile>> &files,
    int from, const QHash<QString, QString> &entryOfIndex,
    const QHash<QString, QString> &indexOfEntry)
{
    if (from >= files->size()) {
        m_resolving.remove(job);
        checkJobEnd(job);
        pump();
        return;
    }
    const QList<QueuedFile> part = files->mid(from, filesCheckedAtOnce);
    const int next = from + part.size();
    auto *watcher = new QFutureWatcher<QList<QueuedFile>>(this);
    connect(watcher, &QFutureWatcher<QList<QueuedFile>>::finished, this,
        [this, watcher, job, files, next, entryOfIndex, indexOfEntry] {
            watcher->deleteLater();
            m_queue->beginChanges();
            for (const QueuedFile &file : watcher->result())
                settle(file);
            if (!m_queue->commitChanges())
                refusedWrite();
            pump();
            checkFiles(job, files, next, entryOfIndex, indexOfEntry);
        });
    watcher->setFuture(QtConcurrent::run([part, entryOfIndex, indexOfEntry] {
        QList<QueuedFile> checked;
        for (const QueuedFile &file : part)
            checked.append(inspect(file, entryOfIndex, indexOfEntry));
        return checked;
    }));
}

void UploadScheduler::failResolving(qint64 job, const QString &reason)
{
    for (const QueuedFile &file : m_queue->files(QueuedFile::Resolving, job))
        setState(file.id, QueuedFile::Failed, reason);
    checkJobEnd(job);
}

// Ties the item to the site's entry and the entry to a local file that is
// still the one registered; anything else fails with its reason, unsent.
// Touches nothing but the file: it runs on a worker thread.
QueuedFile UploadScheduler::inspect(QueuedFile file, const QHash<QString, QString> &entryOfIndex,
    const QHash<QString, QString> &indexOfEntry)
{
    file.fileIdx = isIndex(file.item) ? file.item : indexOfEntry.value(file.item);
    file.entry = entryOfIndex.value(file.fileIdx);
    UploadEntry entry;
    QString reason;
    if (file.fileIdx.isEmpty() || file.entry.isEmpty()) {
        file.state = QueuedFile::Failed;
        file.reason = QStringLiteral("사이트에 등록된 파일이 아닙니다");
    } else if (!UploadEntry::parse(file.entry, entry)) {
        file.state = QueuedFile::Failed;
        file.reason = QStringLiteral("사이트의 업로드 항목을 읽을 수 없습니다");
    } else {
        file.name = entry.fileName();
        file.size = entry.size;
        file.fingerprint = entry.fingerprint;
        if (LocalFileMap::locate(entry, file.path, reason) != LocalFileMap::Outcome::Found
            || LocalFileMap::check(entry, file.path, reason) != LocalFileMap::Outcome::Found) {
            file.state = QueuedFile::Failed;
            file.reason = reason;
        } else {
            file.state = QueuedFile::Waiting;
            file.reason.clear();
        }
    }
    return file;
}

// Stores what inspect found, unless the file was cancelled or paused meanwhile.
void UploadScheduler::settle(QueuedFile file)
{
    if (m_queue->file(file.id).state != QueuedFile::Resolving)
        return;
    if (file.state == QueuedFile::Waiting && m_queue->hasTwin(file)) {
        file.state = QueuedFile::Merged;
    } else if (file.state == QueuedFile::Waiting && m_queue->wasSent(file)) {
        // Sent before and cleared from the list since: the server has it.
        file.state = QueuedFile::Done;
        file.reason = QStringLiteral("이미 보낸 파일입니다");
        m_queue->setOffset(file.id, file.size);
    }
    m_queue->setResolved(file);
    if (file.state == QueuedFile::Failed)
        qCWarning(lcAgentUpload).noquote()
            << "[uploadagent] 파일" << file.fileIdx << file.name << "보내지 않음:" << file.reason;
    emit fileChanged(file.id);
}

void UploadScheduler::startFile(const QueuedFile &file)
{
    // The file itself is checked again as TusUpload opens it.
    if (m_maxUploadSize > 0 && file.size > m_maxUploadSize) {
        const QString reason = QStringLiteral("업로드 서버가 받는 크기(%1바이트)보다 큰 파일입니다")
                                   .arg(m_maxUploadSize);
        qCWarning(lcAgentUpload).noquote()
            << "[uploadagent] 파일" << file.fileIdx << file.name << "보내지 않음:" << reason;
        setState(file.id, QueuedFile::Failed, reason);
        checkJobEnd(file.job);
        return;
    }
    TusUpload::Target target;
    target.endpoint = QUrl(SiteConfig::current().base(SiteConfig::Host::Upload));
    target.uploadUrl = file.uploadUrl;
    target.path = file.path;
    target.size = file.size;
    target.fingerprint = file.fingerprint;
    target.metadata = { { "file_idx", file.fileIdx.toUtf8() },
        { "upload_key", m_queue->keyOfJob(file.job).toUtf8() }, { "filename", file.name.toUtf8() },
        { "filesize", QByteArray::number(file.size) },
        { "fingerprint", file.fingerprint.toLatin1() } };
    target.budget = &m_budget;
    target.canDeferLength = m_canDeferLength;
    target.modifiedNs = file.modifiedNs;
    target.creationUnanswered = file.creationUnanswered;
    // Nothing goes out that the queue could not follow.
    if (!setState(file.id, QueuedFile::Sending))
        return;

    auto *upload = new TusUpload(target, this);
    m_active.insert(file.id, upload);
    const qint64 id = file.id;
    connect(upload, &TusUpload::created, this,
        [this, id](const QString &url) { keepAddress(id, url); });
    // Noted before it goes out: a run that ends meanwhile does not send it again.
    connect(upload, &TusUpload::creatingComplete, this, [this, id] {
        if (m_queue->setCreationUnanswered(id, true))
            return;
        drop(id);
        refusedWrite();
        onFailed(id, QStringLiteral("큐에 기록하지 못해 보내지 않았습니다"), true, -1);
    });
    connect(upload, &TusUpload::creationAnswered, this,
        [this, id] { m_queue->setCreationUnanswered(id, false); });
    connect(upload, &TusUpload::progressed, this, [this, id](qint64 offset) {
        const qint64 before = m_offsets.value(id);
        m_offsets.insert(id, offset);
        if (offset / offsetRecordStep != before / offsetRecordStep)
            m_queue->setOffset(id, offset);
        emit progressed(id, offset);
    });
    connect(upload, &TusUpload::finished, this, [this, id, job = file.job] {
        drop(id);
        m_attempts.remove(id);
        // The next file goes out first: the server works on it while this
        // one's end is written down.
        pump();
        m_queue->setOffset(id, m_offsets.value(id));
        m_queue->recordSent(id);
        const QueuedFile done = m_queue->file(id);
        qCInfo(lcAgentUpload).noquote()
            << "[uploadagent] 파일" << done.fileIdx << done.name << "전송 완료";
        setState(id, QueuedFile::Done);
        checkJobEnd(job);
    });
    connect(upload, &TusUpload::failed, this,
        [this, id](const QString &why, bool again, int retryAfterMs) {
            onFailed(id, why, again, retryAfterMs);
        });
    qCInfo(lcAgentUpload).noquote()
        << "[uploadagent] 파일" << file.fileIdx << file.name << "전송 시작"
        << (file.uploadUrl.isEmpty() ? "(새 업로드)" : "(이어 보내기)");
    upload->start();
}

// The address is on disk before a byte goes to it: a run that ends at any
// point goes on with that upload instead of creating a second one. One that
// cannot be written down is deleted on the server and the file waits for a
// later attempt; an address replaced is deleted, so no upload is left behind.
void UploadScheduler::keepAddress(qint64 id, const QString &url)
{
    const QString before = m_queue->file(id).uploadUrl;
    const TusUpload *upload = m_active.value(id);
    if (!m_queue->setUploadUrl(id, url, upload && !url.isEmpty() ? upload->fileModifiedNs() : 0)) {
        if (url.isEmpty())
            return;
        drop(id);
        terminateUpload(url);
        refusedWrite();
        onFailed(
            id, QStringLiteral("큐에 업로드 주소를 기록하지 못해 보내지 않았습니다"), true, -1);
        return;
    }
    if (!before.isEmpty() && before != url)
        terminateUpload(before);
}

void UploadScheduler::setParallelFiles(int count)
{
    m_options.parallelFiles = std::max(1, count);
    sendFewer();
    pump();
}

void UploadScheduler::setBandwidthLimit(qint64 bytesPerSecond)
{
    m_options.bytesPerSecond = std::max<qint64>(0, bytesPerSecond);
    m_budget.setBytesPerSecond(m_options.bytesPerSecond);
}

// The files queued last give way, as they would have waited for the others
// had the number been lower from the start.
void UploadScheduler::sendFewer()
{
    QList<qint64> active = m_active.keys();
    std::sort(active.begin(), active.end());
    while (active.size() > m_options.parallelFiles) {
        const qint64 id = active.takeLast();
        drop(id);
        setState(id, QueuedFile::Waiting);
    }
}

// The upload host answers again: the files waiting for their retry go now
// instead of at the end of their step.
void UploadScheduler::retryNow()
{
    const QList<QueuedFile> waiting = m_queue->files(QueuedFile::Retrying);
    if (!waiting.isEmpty())
        qCInfo(lcAgentUpload).noquote()
            << "[uploadagent] 업로드 서버에 다시 연결됩니다:" << waiting.size()
            << "개 파일을 바로 다시 보냅니다";
    for (const QueuedFile &file : waiting) {
        // A server that asked for a wait (Retry-After) gets it in full.
        if (!m_askedWait.contains(file.id))
            setState(file.id, QueuedFile::Waiting);
    }
    pump();
}

void UploadScheduler::drop(qint64 id)
{
    if (TusUpload *upload = m_active.take(id)) {
        upload->stop();
        upload->deleteLater();
    }
}

void UploadScheduler::onFailed(qint64 id, const QString &reason, bool retry, int retryAfterMs)
{
    drop(id);
    const QueuedFile file = m_queue->file(id);
    const int delay = retry ? m_options.retries.waitMs(m_attempts[id]++, retryAfterMs) : -1;
    if (delay < 0) {
        qCWarning(lcAgentUpload).noquote()
            << "[uploadagent] 파일" << file.fileIdx << file.name << "실패:" << reason;
        m_attempts.remove(id);
        setState(id, QueuedFile::Failed, reason);
        checkJobEnd(file.job);
        pump();
        return;
    }
    qCWarning(lcAgentUpload).noquote() << "[uploadagent] 파일" << file.fileIdx << file.name
                                       << reason << "-" << delay << "ms 뒤 다시 시도";
    m_retryAt.insert(id, nowMs() + delay);
    if (!m_queue->setState(id, QueuedFile::Retrying, reason))
        refusedWrite();
    emit fileChanged(id);
    if (retryAfterMs >= 0)
        m_askedWait.insert(id);
    else
        m_askedWait.remove(id);
    if (delay > ReachabilityProbe::defaultIntervalMs && retryAfterMs < 0)
        m_probe.watch(QUrl(SiteConfig::current().base(SiteConfig::Host::Upload)));
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, id] {
        m_askedWait.remove(id);
        if (m_queue->file(id).state != QueuedFile::Retrying)
            return;
        setState(id, QueuedFile::Waiting);
        pump();
    });
    pump();
}

void UploadScheduler::checkJobEnd(qint64 job)
{
    if (m_queue->hasUnfinished(job))
        return;
    m_queue->finishJob(job);
    const QHash<QueuedFile::State, int> counts = m_queue->stateCounts(job);
    int done = 0;
    int failed = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        (it.key() == QueuedFile::Done || it.key() == QueuedFile::Merged ? done : failed)
            += it.value();
    if (counts.isEmpty() || m_endedJobs.contains(job))
        return;
    m_endedJobs.insert(job);
    qCInfo(lcAgentUpload).noquote()
        << "[uploadagent] 작업" << job << "끝: 완료" << done << "실패" << failed;
    emit jobFinished(job, done, failed);
}

int UploadScheduler::removeFinished(
    const QList<QueuedFile::State> &states, const QDateTime &createdBefore)
{
    for (const QueuedFile::State state : states) {
        // An unfinished file is the scheduler's to move on, never to drop.
        if (!QueuedFile::isFinished(state))
            return 0;
    }
    const int removed = m_queue->removeFiles(states, createdBefore);
    if (removed > 0) {
        qCInfo(lcAgent).noquote() << "[uploadagent] 끝난 파일" << removed
                                  << "개를 목록에서 지웠습니다";
        emit filesRemoved();
    }
    return std::max(0, removed);
}

int UploadScheduler::clearFinished()
{
    return removeFinished({ QueuedFile::Done, QueuedFile::Merged, QueuedFile::Cancelled });
}

void UploadScheduler::pause(qint64 id)
{
    const QueuedFile file = m_queue->file(id);
    if (file.state != QueuedFile::Sending && file.state != QueuedFile::Waiting
        && file.state != QueuedFile::Retrying)
        return;
    drop(id);
    setState(id, QueuedFile::Paused);
    pump();
}

void UploadScheduler::resume(qint64 id)
{
    if (m_queue->file(id).state != QueuedFile::Paused)
        return;
    m_released.insert(id);
    setState(id, QueuedFile::Waiting);
    pump();
}

// The server's partial upload of a cancelled file is deleted, so no
// half-sent file stays tied to the content.
void UploadScheduler::cancel(qint64 id)
{
    const QueuedFile file = m_queue->file(id);
    if (file.isFinished() && file.state != QueuedFile::Failed)
        return;
    drop(id);
    terminateUpload(file.uploadUrl);
    qCInfo(lcAgentUpload).noquote() << "[uploadagent] 파일" << file.fileIdx << file.name << "취소";
    m_queue->setUploadUrl(id, QString());
    m_offsets.remove(id);
    setState(id, QueuedFile::Cancelled, QStringLiteral("취소했습니다"));
    checkJobEnd(file.job);
    pump();
}

void UploadScheduler::terminateUpload(const QString &url)
{
    if (url.isEmpty())
        return;
    TusUpload::Target target;
    target.uploadUrl = url;
    auto *upload = new TusUpload(target, this);
    connect(upload, &TusUpload::terminated, upload, &QObject::deleteLater);
    upload->terminate();
}

void UploadScheduler::retry(qint64 id)
{
    const QueuedFile file = m_queue->file(id);
    if (file.state != QueuedFile::Failed && file.state != QueuedFile::Cancelled)
        return;
    m_attempts.remove(id);
    m_endedJobs.remove(file.job);
    m_released.insert(id);
    // A person asked for it again, knowing the server may have it.
    m_queue->setCreationUnanswered(id, false);
    setState(id, QueuedFile::Resolving);
    if (!file.entry.isEmpty()) {
        // The file is checked again against the site's entry before it is sent.
        QueuedFile again = file;
        again.state = QueuedFile::Resolving;
        settle(inspect(again, { { file.fileIdx, file.entry } }, { { file.entry, file.fileIdx } }));
    }
    pump();
}

void UploadScheduler::pauseAll()
{
    m_held = true;
    m_released.clear();
    for (const QueuedFile &file : m_queue->files())
        pause(file.id);
}

void UploadScheduler::resumeAll()
{
    m_held = false;
    for (const QueuedFile &file : m_queue->files())
        resume(file.id);
    m_released.clear();
    pump();
}

void UploadScheduler::cancelAll()
{
    for (const QueuedFile &file : m_queue->files()) {
        if (!file.isFinished())
            cancel(file.id);
    }
}
