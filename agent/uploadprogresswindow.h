#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QTableView;
class UploadFileModel;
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

signals:
    void totalChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void buildTable();
    void updateTotal();
    // The rows by keyboard: the table takes the focus, the arrows choose a
    // row, Space or Enter does the row's first action, Delete cancels.
    void enableRowKeys();
    bool handleRowKey(int key);

    UploadScheduler *m_scheduler;
    UploadFileModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_total = nullptr;
    QTimer m_totalTimer;
};
