/*
 * Runs ContentScan on small folders and follows it through its entryScanned, progressChanged and
 * finished signals. Results arrive through the event loop, so the tests either wait with the QTRY
 * macros or let the thread pool finish and then process events before they count. Where timing
 * matters, GatedScan replaces the scan function and holds the worker inside a chosen entry while
 * the test looks, cancels or deletes the scan. No row takes over the items here, so the tests
 * delete those that were handed back.
 */
#include "compose/contentscan.h"

#include "frame/entryrow.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {

QList<QSharedPointer<CONTENT_DATA>> entriesFor(const QStringList &paths)
{
    QList<QSharedPointer<CONTENT_DATA>> entries;
    for (const QString &path : paths) {
        entries << newContentRecord();
        entries.last()->path = path;
    }
    return entries;
}

// A scan that waits at one entry until the test lets it go on.
struct GatedScan {
    // The worker releases this one and the test acquires it; with the other semaphore it is the
    // reverse.
    QSemaphore reached;
    QSemaphore release;
    // Counts the finished entries, which is also the index of the current one as long as entries
    // are scanned one after another. Atomic because the worker writes it while the test may read
    // it.
    std::atomic<int> scanned { 0 };

    ContentScan::ScanFunction function(int gateIndex)
    {
        // The function keeps a pointer to this object, so the gate must outlive the worker. With
        // gateIndex 1 the first entry passes, and the second stops while the count is 1.
        return [this, gateIndex](CONTENT_DATA &content) {
            if (scanned == gateIndex) {
                reached.release();
                release.acquire();
            }
            content.description = QStringLiteral("scanned");
            ++scanned;
        };
    }
};

} // namespace

// New entries are scanned off the GUI thread and come back in order.
class tst_ContentScan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entriesComeBackInTheirOrder();
    void windowRunsWhileAnEntryIsRead();
    void cancelHandsBackNothingMore();
    void destroyedScanIgnoresItsWorker();
    void emptyListFinishesAtOnce();

private:
    QTemporaryDir m_dir;
    QStringList m_paths;
};

void tst_ContentScan::initTestCase()
{
    // Comes before the first spy, because QSignalSpy can record only arguments whose types the
    // meta-type system knows.
    registerEntryMetaTypes();
    QVERIFY(m_dir.isValid());
    // Folders of different sizes, so a parallel scan would finish out of order.
    const int sizes[] = { 40, 1, 15, 0, 3 };
    for (int i = 0; i < 5; ++i) {
        const QString folder = m_dir.filePath(QStringLiteral("f%1").arg(i));
        QVERIFY(QDir().mkpath(folder));
        // The files stay empty, as only their number is compared; folder f3 gets none, which
        // covers an empty folder.
        for (int f = 0; f < sizes[i]; ++f) {
            QFile file(folder + QStringLiteral("/%1.bin").arg(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_paths << folder;
    }
}

void tst_ContentScan::entriesComeBackInTheirOrder()
{
    ContentScan scan;
    QSignalSpy scanned(&scan, &ContentScan::entryScanned);
    QSignalSpy progress(&scan, &ContentScan::progressChanged);
    QSignalSpy finished(&scan, &ContentScan::finished);
    const auto entries = entriesFor(m_paths);

    scan.start(entries);

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!scan.isRunning());
    QCOMPARE(scanned.size(), entries.size());
    // Must match the sizes in initTestCase(), which fix the file count of each folder.
    const int sizes[] = { 40, 1, 15, 0, 3 };
    for (int i = 0; i < entries.size(); ++i) {
        const auto entry = scanned.at(i).first().value<QSharedPointer<CONTENT_DATA>>();
        QCOMPARE(entry, entries.at(i));
        QCOMPARE(entry->files.size(), sizes[i]);
        QVERIFY(entry->item);
        delete entry->item;
    }
    QCOMPARE(progress.first(), (QVariantList { 0, 5 }));
    QCOMPARE(progress.last(), (QVariantList { 5, 5 }));
}

// If start() scanned on this thread, it would block in the gate and not return. The timer can tick
// only while the event loop runs, so three ticks during the held entry show that the window stays
// alive.
void tst_ContentScan::windowRunsWhileAnEntryIsRead()
{
    GatedScan gate;
    ContentScan scan;
    scan.setScanFunction(gate.function(0));
    QSignalSpy scanned(&scan, &ContentScan::entryScanned);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);

    scan.start(entriesFor(m_paths.mid(0, 2)));

    QVERIFY(gate.reached.tryAcquire(1, 10000));
    QTRY_VERIFY(ticks >= 3);
    QVERIFY(scan.isRunning());
    QCOMPARE(scanned.size(), 0);
    // One permit is enough, because only the entry at the gate index takes one.
    gate.release.release();
    QTRY_COMPARE(scanned.size(), 2);
    for (const QVariantList &call : scanned)
        delete call.first().value<QSharedPointer<CONTENT_DATA>>()->item;
}

void tst_ContentScan::cancelHandsBackNothingMore()
{
    GatedScan gate;
    ContentScan scan;
    scan.setScanFunction(gate.function(1));
    QSignalSpy scanned(&scan, &ContentScan::entryScanned);
    QSignalSpy finished(&scan, &ContentScan::finished);
    const auto entries = entriesFor(m_paths);

    scan.start(entries);
    QVERIFY(gate.reached.tryAcquire(1, 10000));
    // The first entry must have been delivered before the cancel, or the count of delivered
    // entries would depend on timing.
    QTRY_COMPARE(scanned.size(), 1);
    scan.cancel();
    gate.release.release();
    // The order matters: once the worker has finished, processing events delivers whatever it
    // still queued, so a late result would show in the counts below.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(scanned.size(), 1);
    // The held entry is still scanned to its end after the gate opens, so two were scanned but
    // only one was handed back; the other three are not begun.
    QCOMPARE(gate.scanned.load(), 2);
    // The rows of the left entries will never exist: their items are gone.
    QVERIFY(entries.first()->item);
    delete entries.first()->item;
    for (int i = 1; i < entries.size(); ++i)
        QCOMPARE(entries.at(i)->item, nullptr);
}

void tst_ContentScan::destroyedScanIgnoresItsWorker()
{
    GatedScan gate;
    auto *scan = new ContentScan;
    scan->setScanFunction(gate.function(0));
    const auto entries = entriesFor(m_paths.mid(0, 3));
    scan->start(entries);
    QVERIFY(gate.reached.tryAcquire(1, 10000));

    // The scan goes away while its worker is held inside the first entry. The gate and the entries
    // live on until the pool is done, so the worker can finish that entry.
    delete scan;
    gate.release.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QCOMPARE(gate.scanned.load(), 1);
    for (const auto &entry : entries)
        QCOMPARE(entry->item, nullptr);
}

void tst_ContentScan::emptyListFinishesAtOnce()
{
    ContentScan scan;
    QSignalSpy finished(&scan, &ContentScan::finished);
    scan.start({});
    // Checked without running the event loop, so the signal has to come from within start()
    // itself.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!scan.isRunning());
}

QTEST_MAIN(tst_ContentScan)
#include "tst_contentscan.moc"
