/*
 * Runs a list of entries through a scan function on a pool thread and returns them one by one
 * through queued calls. Each run has its own State, shared by scan and worker, which carries the
 * cancel flag and the way back to the owner. Entries already announced belong to the receiver;
 * dropUndelivered frees the items of the rest.
 */
#include "compose/contentscan.h"

#include <QMutex>
#include <QStandardItem>
#include <QThreadPool>

#include <atomic>

// Shared by the scan and its worker. The worker hands an entry back only
// while the scan still wants it, under the lock, so a scan that is cancelled
// or destroyed meanwhile never receives anything.
struct ContentScan::State {
    QMutex lock;
    ContentScan *owner = nullptr;
    std::atomic<bool> cancelled { false };

    void handBack(const std::shared_ptr<State> &self, int index)
    {
        // Holding the lock while posting keeps the owner from being destroyed between the check
        // and the call.
        QMutexLocker locker(&lock);
        if (ContentScan *scan = owner)
            QMetaObject::invokeMethod(
                scan, [scan, self, index] { scan->onEntryDone(self, index); },
                Qt::QueuedConnection);
    }
    void release()
    {
        QMutexLocker locker(&lock);
        owner = nullptr;
        cancelled = true;
    }
};

namespace {

class ScanTask : public QRunnable {
public:
    using Done = std::function<void(int index)>;

    ScanTask(QList<QSharedPointer<CONTENT_DATA>> entries, ContentScan::ScanFunction scan,
        std::shared_ptr<std::atomic<bool>> cancelled, Done done)
        : m_entries(std::move(entries))
        , m_scan(std::move(scan))
        , m_cancelled(std::move(cancelled))
        , m_done(std::move(done))
    {
    }

    void run() override
    {
        // Cancelling is noticed only between entries; a scan function already running finishes
        // first.
        for (int i = 0; i < m_entries.size() && !*m_cancelled; ++i) {
            m_scan(*m_entries.at(i));
            m_done(i);
        }
    }

private:
    QList<QSharedPointer<CONTENT_DATA>> m_entries;
    ContentScan::ScanFunction m_scan;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    Done m_done;
};

} // namespace

ContentScan::ContentScan(QObject *parent)
    : QObject(parent)
    , m_scan([](CONTENT_DATA &content) { content.scanContentFiles(); })
{
}

ContentScan::~ContentScan()
{
    if (m_state)
        m_state->release();
    dropUndelivered();
}

void ContentScan::setScanFunction(ScanFunction scan)
{
    m_scan = std::move(scan);
}

void ContentScan::start(const QList<QSharedPointer<CONTENT_DATA>> &entries)
{
    cancel();
    m_entries = entries;
    m_delivered = 0;
    if (m_entries.isEmpty()) {
        emit finished(false);
        return;
    }
    auto state = std::make_shared<State>();
    state->owner = this;
    m_state = state;
    // Points at the flag but shares ownership of the whole State, so the flag lives as long as the
    // task.
    std::shared_ptr<std::atomic<bool>> cancelled(state, &state->cancelled);
    QThreadPool::globalInstance()->start(new ScanTask(
        m_entries, m_scan, cancelled, [state](int index) { state->handBack(state, index); }));
    emit progressChanged(0, m_entries.size());
}

void ContentScan::cancel()
{
    if (!m_state)
        return;
    m_state->release();
    m_state.reset();
    dropUndelivered();
    emit finished(true);
}

void ContentScan::onEntryDone(const std::shared_ptr<State> &state, int index)
{
    // After a cancel and a new start, an old queued call for index 0 would match the new count of
    // 0; comparing states rejects it.
    if (state != m_state || index != m_delivered)
        return;
    // Counted before it is announced, because its item is the receiver's from then on.
    ++m_delivered;
    emit entryScanned(m_entries.at(index));
    emit progressChanged(m_delivered, m_entries.size());
    if (m_delivered == m_entries.size()) {
        // Cleared before the signal, so a slot sees isRunning as false and can start the next
        // scan.
        m_state.reset();
        m_entries.clear();
        emit finished(false);
    }
}

// The rows of these entries will never exist, so nothing else frees their items.
void ContentScan::dropUndelivered()
{
    // With five entries and two delivered, this frees the items of 2, 3 and 4.
    for (int i = m_delivered; i < m_entries.size(); ++i) {
        delete m_entries.at(i)->item;
        m_entries.at(i)->item = nullptr;
    }
    m_entries.clear();
}
