#pragma once

#include "agent/queuedfile.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class UploadScheduler;

// The agent's window: one row per file with its name, size, progress,
// speed, remaining time and state, buttons to pause, resume, cancel or retry
// it, and the same for all files at once. Closing it only hides it; it comes
// back when a job arrives.
class UploadProgressWindow : public QWidget {
    Q_OBJECT

public:
    explicit UploadProgressWindow(UploadScheduler *scheduler, QWidget *parent = nullptr);

    // "파일 3개 중 1개 완료 · 1.2 MB / 3.4 MB": what the tray's tool tip shows too.
    QString totalText() const;
    // Every row's texts, name first, as shown.
    QStringList rowTexts() const;

    // The texts of a file's state as the window shows it.
    static QString stateText(const QueuedFile &file, qint64 retryInMs);

signals:
    void totalChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Row {
        int index = -1;
        QProgressBar *bar = nullptr;
        QPushButton *pause = nullptr;
        QPushButton *resume = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *retry = nullptr;
        qint64 lastOffset = -1;
        qint64 speed = 0; // bytes per second, smoothed
        QElapsedTimer sampled;
        bool finished = false; // nothing about the row changes any more
    };

    void build();
    void reload();
    void addRow(const QueuedFile &file);
    void updateRow(qint64 id);
    void onProgress(qint64 id, qint64 offset);
    void tick();
    void updateTotal();
    QWidget *rowButtons(Row &row, qint64 id);

    UploadScheduler *m_scheduler;
    QTableWidget *m_table = nullptr;
    QLabel *m_total = nullptr;
    QHash<qint64, Row> m_rows;
    QTimer m_ticker;
    QTimer m_totalTimer;
};
