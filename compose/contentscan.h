#pragma once

#include "data/contentdata.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

#include <functional>
#include <memory>

// Scans the files of new entries on a worker thread, one entry after another,
// so a drop of many folders or of a very large tree never stops the window
// from painting. Scanned entries are handed back on the GUI thread in the
// order they were given. A cancelled scan hands back nothing more; what the
// worker is still reading is thrown away when it is done.
class ContentScan : public QObject {
    Q_OBJECT

public:
    // What the worker does with one entry; the record's own scan unless a
    // test puts another in.
    using ScanFunction = std::function<void(CONTENT_DATA &)>;

    explicit ContentScan(QObject *parent = nullptr);
    ~ContentScan() override;

    void setScanFunction(ScanFunction scan);

    // Scans the entries (GUI-thread records whose rows do not exist yet). A
    // scan still running is cancelled first.
    void start(const QList<QSharedPointer<CONTENT_DATA>> &entries);
    void cancel();
    bool isRunning() const { return m_state != nullptr; }

signals:
    void entryScanned(QSharedPointer<CONTENT_DATA> entry);
    void progressChanged(int scanned, int total);
    void finished(bool cancelled);

private:
    struct State;

    void onEntryDone(const std::shared_ptr<State> &state, int index);
    void dropUndelivered();

    ScanFunction m_scan;
    std::shared_ptr<State> m_state;
    QList<QSharedPointer<CONTENT_DATA>> m_entries;
    int m_delivered = 0;
};
