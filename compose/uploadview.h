#pragma once

#include "compose/registrationtally.h"
#include "data/contentdata.h"
#include "data/scanskip.h"

#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class BusyIndicator;
class ContentDetailEditor;
class ContentListModel;
class ContentScan;
class FileListModel;
class QLabel;
class QProgressDialog;
class QPushButton;
class QSettings;
class QStandardItem;
class QTimer;
class QTreeView;

// The work page on which uploads are composed: the content list (one row per
// chosen file or folder, with its title, categories and adult flag), the file
// list of the current entry, and the detail editor of that entry. From here
// the user adds, deletes and selects entries and registers the checked ones,
// one per second, on the site.
class UploadView : public QWidget {
    Q_OBJECT

public:
    explicit UploadView(QWidget *parent = nullptr);
    ~UploadView() override;

    // Builds one entry from a file or folder, scanning it on this thread, and
    // appends its row.
    void addContentFromPath(const QString &path);
    // Builds entries from the paths in their order; their files are scanned
    // off the GUI thread while a progress with a cancel button shows. What the
    // scan left out is listed in one message when all are in.
    void addContentsFromPaths(const QStringList &paths);
    void appendContentRow(const QSharedPointer<CONTENT_DATA> &content);
    // Lists the entry's files, or none for null.
    void showContentFiles(const QSharedPointer<CONTENT_DATA> &content);
    void removeContentRow(int row);
    // One step of the registration: registers the first checked entry the
    // site accepts; false when none was registered.
    bool registerNextCheckedContent();

    ContentDetailEditor *detailEditor() const { return contentSetDataBody; }
    bool isScanning() const;

public slots:
    void onContentListCurrentRowChanged(QModelIndex current, QModelIndex previous);
    void onFileSelect();
    void onFolderSelect();
    void onContentListAllSelect();
    void onContentListSelectDelete();
    void onRegisterContent();
    void onNextRegisterContent();
    // The file of the current entry's file list row; the entry's last file
    // takes the entry with it.
    void onFileItemDelete(int row);
    void onContentSaved(QStandardItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setupForm();
    QWidget *createContentSide();
    QWidget *createEditorSide();
    QWidget *createHeaderRow(const char *labelName, const QString &text);
    QPushButton *createButton(const char *objectName, const QString &text, int width);
    void setupContentList();
    void setupFileList();
    void connectSignals();

    void chooseAndAdd(bool folders);
    void prepareNewEntries(const QList<QSharedPointer<CONTENT_DATA>> &contents);
    void appendNewEntrySnapshots(
        const QSharedPointer<CONTENT_DATA> &content, const QSettings &store);
    void appendContentRows(const QList<QSharedPointer<CONTENT_DATA>> &contents);
    void startQueuedScan();
    void onEntryScanned(const QSharedPointer<CONTENT_DATA> &content);
    void onScanProgress(int scanned, int total);
    void showScanProgress();
    void onScanFinished(bool cancelled);
    void addScannedEntries();
    void showSkipped(const QList<ScanSkip> &skipped);
    void openSitePage(const QString &fragment);

    void clearCurrentEntry();
    void moveCurrentCell(int step);
    void setRegistering(bool registering);
    // Unchecks a checked row and counts its entry as not registered in this run.
    void leaveOutOfRun(int row);
    bool registerContentOf(const QSharedPointer<CONTENT_DATA> &content);

    QTreeView *contentListView = nullptr;
    QTreeView *fileListView = nullptr;
    ContentDetailEditor *contentSetDataBody = nullptr;
    QPushButton *openPayContentListButton = nullptr;
    QPushButton *openCopyrightListButton = nullptr;
    QPushButton *fileSelectButton = nullptr;
    QPushButton *folderSelectButton = nullptr;
    QPushButton *contentListAllSelectButton = nullptr;
    QPushButton *contentListSelectDeleteButton = nullptr;
    QPushButton *registerContentButton = nullptr;

    ContentListModel *contentModel = nullptr;
    FileListModel *fileModel = nullptr;
    QString defaultDirectory;
    BusyIndicator *busyIndicator = nullptr;
    QTimer *registerTimer = nullptr;
    QTimer *m_rowBatchTimer = nullptr;

    ContentScan *m_scan = nullptr;
    QProgressDialog *m_scanProgress = nullptr;
    // Entries of drops waiting for the scan, and entries scanned and waiting
    // for their row.
    QList<QSharedPointer<CONTENT_DATA>> m_queuedEntries;
    QList<QSharedPointer<CONTENT_DATA>> m_pendingEntries;
    QList<ScanSkip> m_scanSkipped;
    QPair<int, int> m_scanCount; // entries scanned, entries of the scan
    bool m_addingPending = false;
    bool m_scanActive = false;
    // Set while a registration step waits inside the site request, whose
    // nested event loop still delivers timer events.
    bool m_stepRunning = false;
    RegistrationTally m_tally;
};
