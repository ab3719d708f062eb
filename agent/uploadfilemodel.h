#pragma once

#include "agent/queuedfile.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QVector>

class UploadScheduler;

// The files of the agent's queue as the progress window lists them, one row a
// file: name, size, progress, speed, remaining time, state and the actions the
// state allows. The rows keep what they show, so painting never asks the queue;
// the scheduler's announcements change them.
class UploadFileModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        SizeColumn,
        ProgressColumn,
        SpeedColumn,
        RemainingColumn,
        StateColumn,
        ActionColumn,
        ColumnCount
    };
    enum Action { Pause, Resume, Cancel, Retry };
    enum Role {
        ProgressRole = Qt::UserRole + 1, // 0 to 1000
        StateRole, // QueuedFile::State
        ActionsRole, // the row's actions, as a list of Action
    };

    explicit UploadFileModel(UploadScheduler *scheduler, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds the rows of files queued since.
    void reload();
    // Does what the row's button says.
    void trigger(int row, Action action);

    // "파일 3개 중 1개 완료 · 1.2 MB / 3.4 MB", led by "1개 실패 · " when
    // files failed: the failures are what the seller must see first.
    QString totalText() const;
    int failedCount() const;

    // The row's file name and its whole failure reason, one readable text
    // ("a.mp4: 파일이 없습니다 (...)"); empty for a row that did not fail.
    QString failureText(int row) const;
    // The first failed row, or -1.
    int firstFailedRow() const;
    // The first row being sent, else the first not finished, or -1.
    int firstActiveRow() const;
    // Drops every row and reads the queue again (after files left it).
    void reset();

    static QString actionText(Action action);
    // The texts of a file's state as the window shows it.
    static QString stateText(const QueuedFile &file, qint64 retryInMs);

signals:
    // The files' total changed (a row was added, finished or moved on).
    void totalChanged();

private:
    struct Row {
        QueuedFile file;
        qint64 offset = 0;
        qint64 lastOffset = -1;
        qint64 speed = 0; // bytes per second, smoothed
        QElapsedTimer sampled;
    };

    void update(qint64 id);
    void onProgress(qint64 id, qint64 offset);
    void tick();
    // Rows whose data changed; the view hears of them together, a few times
    // a second, not at every one of a thousand files' changes.
    void rowChanged(int row);
    void announceChanges();
    QString text(const Row &row, int column) const;
    // What a screen reader reads of a cell: the progress as a percentage,
    // the actions by name, the other cells as shown.
    QString accessibleText(const Row &row, int column) const;
    // 0 to 1000.
    static int progressOf(const Row &row);
    // The name and size the row shows: the site's answer once it came,
    // before it the upload entry as handed over (never the entry's raw text).
    static QString shownName(const QueuedFile &file);
    static qint64 shownSize(const QueuedFile &file);
    QVariantList actions(const QueuedFile &file) const;

    UploadScheduler *m_scheduler;
    QVector<Row> m_rows;
    QHash<qint64, int> m_rowOfId;
    QTimer m_ticker;
    QTimer m_announce;
    int m_changedFirst = -1;
    int m_changedLast = -1;
};
