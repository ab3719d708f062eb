#pragma once

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QSortFilterProxyModel;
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
    // Shows the window, raised above the others, restored and focused.
    void bringToFront();
    // The failure shown whole under the list ("a.mp4: 이유"), after why
    // sending stopped while the queue takes no write; or empty.
    QString failureText() const;

signals:
    void totalChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    void buildTable();
    void updateTotal();
    // The rows by keyboard: the table takes the focus, the arrows choose a
    // row, Space or Enter does the row's first action, Delete cancels.
    void enableRowKeys();
    bool handleRowKey(int key);
    // The bar under the list: the filter of failed rows, the whole reason
    // of the failure chosen (or of the first one) after why sending stopped
    // (a queue that takes no write), and the button that clears finished rows.
    QWidget *buildFailureBar();
    void showFailureOf(int sourceRow);
    void scrollToActiveRows();
    // The place the window had last, or at first the bottom right of the
    // screen, clear of the uploader's window in the middle.
    void restorePlace();
    void rememberPlace();

    UploadScheduler *m_scheduler;
    UploadFileModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QSortFilterProxyModel *m_shown = nullptr;
    QLabel *m_total = nullptr;
    QCheckBox *m_failedOnly = nullptr;
    QLabel *m_failure = nullptr;
    int m_chosenFailure = -1; // the source row clicked, or -1
    bool m_placed = false;
    QTimer m_totalTimer;
};
