#include "compose/uploadview.h"

#include "base/utilities.h"
#include "compose/composelog.h"
#include "compose/contentlistmodel.h"
#include "compose/contentrowdelegate.h"
#include "compose/contentscan.h"
#include "compose/filelistmodel.h"
#include "compose/filerowdelegate.h"
#include "compose/newcontententry.h"
#include "data/entrydata.h"
#include "data/settingskeys.h"
#include "data/siteconfig.h"
#include "editor/contentdetaileditor.h"
#include "editor/extractsnapshotdialog.h"
#include "frame/busyindicator.h"
#include "frame/customalertdialog.h"
#include "frame/dialogplacement.h"
#include "frame/filedialogfit.h"
#include "frame/widgetutilities.h"
#include "site/wwcontrolfactory.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardItem>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int registerIntervalMs = 1000;
// A scan that ends sooner shows no progress at all.
constexpr int scanProgressDelayMs = 300;
constexpr int rowBatchMs = 100;

QFrame *underLine(const char *objectName)
{
    auto *line = new QFrame;
    line->setObjectName(QLatin1String(objectName));
    line->setFrameShape(QFrame::NoFrame);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

void setupTreeView(QTreeView *view, QAbstractItemModel *model, QAbstractItemDelegate *delegate)
{
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setAlternatingRowColors(true);
    view->setRootIsDecorated(false);
    // The delegates open the category boxes themselves, on a click or a key.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is as high as the first: the view need not ask every row for
    // its height at each layout.
    view->setUniformRowHeights(true);
    view->header()->setDefaultAlignment(Qt::AlignCenter);
    view->header()->setSectionsMovable(false);
}

bool isTemporaryDownload(const QString &path)
{
    return path.contains(QLatin1String("AppData/Local/Temp"), Qt::CaseInsensitive);
}

} // namespace

UploadView::UploadView(QWidget *parent)
    : QWidget(parent)
    , m_scan(new ContentScan(this))
{
    registerEntryMetaTypes();
    setupForm();
    // Over the middle of the content list, whose entries are being registered.
    busyIndicator = new BusyIndicator(contentListView);
    busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    m_rowBatchTimer = new QTimer(this);
    m_rowBatchTimer->setSingleShot(true);
    m_rowBatchTimer->setInterval(rowBatchMs);
    registerTimer = new QTimer(this);
    registerTimer->setObjectName(QStringLiteral("registerTimer"));
    // The entries go at least a second apart: a coarse timer may fire 5 % early.
    registerTimer->setTimerType(Qt::PreciseTimer);
    setAcceptDrops(true);

    defaultDirectory = SettingsKeys::defaultDirectory.read();
    setupContentList();
    setupFileList();
    connectSignals();
}

UploadView::~UploadView()
{
    // The rows go with the model; the editor must not be asked to save them.
    disconnect(contentListView->selectionModel(), nullptr, this, nullptr);
    delete contentModel;
    contentModel = nullptr;
    SettingsKeys::defaultDirectory.write(defaultDirectory);
}

// The form: the lists on the left, the detail editor on the right.
void UploadView::setupForm()
{
    setObjectName(QStringLiteral("uploadView"));
    resize(1252, 850);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createContentSide());
    layout->addWidget(createEditorSide());
}

QWidget *UploadView::createHeaderRow(const char *labelName, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool left = qstrcmp(labelName, "contentListHeader") == 0;
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMinimumSize(142, 43);
    layout->addWidget(underLine(left ? "underLine1" : "underLine3"));
    layout->addWidget(label);
    layout->addWidget(underLine(left ? "underLine2" : "underLine4"));
    return row;
}

QPushButton *UploadView::createButton(const char *objectName, const QString &text, int width)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(width, 30);
    return button;
}

QWidget *UploadView::createContentSide()
{
    auto *side = new QWidget;
    side->setObjectName(QStringLiteral("widget"));
    auto *layout = new QVBoxLayout(side);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createHeaderRow("contentListHeader", QStringLiteral("컨텐츠 목록")));

    auto *body = new QFrame;
    body->setObjectName(QStringLiteral("contentListBody"));
    body->setFrameShape(QFrame::StyledPanel);
    body->setFrameShadow(QFrame::Raised);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    bodyLayout->setContentsMargins(24, 24, 24, 24);

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setContentsMargins(0, 0, 0, 5);
    openPayContentListButton
        = createButton("openPayContentListButton", QStringLiteral("제휴 목록"), 64);
    openCopyrightListButton
        = createButton("openCopyrightListButton", QStringLiteral("저작권 목록"), 74);
    fileSelectButton = createButton("fileSelectButton", QStringLiteral("파일 업로드"), 104);
    folderSelectButton = createButton("folderSelectButton", QStringLiteral("폴더 업로드"), 104);
    top->addWidget(openPayContentListButton, 0, Qt::AlignTop);
    top->addWidget(openCopyrightListButton, 0, Qt::AlignTop);
    top->addStretch();
    top->addWidget(fileSelectButton, 0, Qt::AlignTop);
    top->addWidget(folderSelectButton, 0, Qt::AlignTop);
    bodyLayout->addLayout(top);

    contentListView = new QTreeView;
    contentListView->setObjectName(QStringLiteral("contentListView"));
    bodyLayout->addWidget(contentListView);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_5"));
    bottom->setContentsMargins(0, 4, 0, 35);
    contentListAllSelectButton
        = createButton("contentListAllSelectButton", QStringLiteral("전체 선택"), 64);
    contentListSelectDeleteButton
        = createButton("contentListSelectDeleteButton", QStringLiteral("선택 삭제"), 64);
    registerContentButton
        = createButton("registerContentButton", QStringLiteral("컨텐츠 등록"), 104);
    bottom->addWidget(contentListAllSelectButton);
    bottom->addWidget(contentListSelectDeleteButton);
    bottom->addStretch();
    bottom->addWidget(registerContentButton);
    bodyLayout->addLayout(bottom);

    auto *files = new QVBoxLayout;
    files->setObjectName(QStringLiteral("verticalLayout_5"));
    files->setSpacing(0);
    auto *fileHeader = new QFrame;
    fileHeader->setObjectName(QStringLiteral("frameFileListHeader"));
    fileHeader->setFixedHeight(27);
    auto *fileHeaderLayout = new QHBoxLayout(fileHeader);
    fileHeaderLayout->setObjectName(QStringLiteral("horizontalLayout_7"));
    fileHeaderLayout->setContentsMargins(8, 0, 0, 0);
    auto *fileHeaderLabel = new QLabel(QStringLiteral("파일목록"));
    fileHeaderLabel->setObjectName(QStringLiteral("labelFileListHeader"));
    fileHeaderLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fileHeaderLayout->addWidget(fileHeaderLabel);
    files->addWidget(fileHeader);
    fileListView = new QTreeView;
    fileListView->setObjectName(QStringLiteral("fileListView"));
    fileListView->setFixedHeight(178);
    fileListView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    files->addWidget(fileListView);
    bodyLayout->addLayout(files);

    layout->addWidget(body);
    return side;
}

QWidget *UploadView::createEditorSide()
{
    auto *side = new QWidget;
    side->setObjectName(QStringLiteral("widget_2"));
    auto *layout = new QVBoxLayout(side);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createHeaderRow("contentSetDataHeader", QStringLiteral("컨텐츠 개별 설정")));
    contentSetDataBody = new ContentDetailEditor(side);
    contentSetDataBody->setObjectName(QStringLiteral("contentSetDataBody"));
    contentSetDataBody->setFixedWidth(790);
    contentSetDataBody->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    contentSetDataBody->setFrameShape(QFrame::StyledPanel);
    contentSetDataBody->setFrameShadow(QFrame::Raised);
    layout->addWidget(contentSetDataBody);
    return side;
}

// The title column takes what the others leave: their widths (the adult
// column's raised to the header's least section size) would otherwise exceed
// the list, scroll it sideways and cut the last header.
void UploadView::setupContentList()
{
    contentModel = new ContentListModel(contentListView);
    setupTreeView(contentListView, contentModel, new ContentRowDelegate(contentListView));
    contentListView->setColumnWidth(ContentListModel::TitleColumn, 340);
    contentListView->setColumnWidth(ContentListModel::MainCategoryColumn, 83);
    contentListView->setColumnWidth(ContentListModel::SubCategoryColumn, 100);
    contentListView->setColumnWidth(ContentListModel::AdultColumn, 30);
    QHeaderView *header = contentListView->header();
    header->setMinimumSectionSize(80);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ContentListModel::TitleColumn, QHeaderView::Stretch);
    // Left and Right move between a row's cells.
    contentListView->installEventFilter(this);
}

void UploadView::setupFileList()
{
    fileModel = new FileListModel(fileListView);
    auto *delegate = new FileRowDelegate(fileListView);
    setupTreeView(fileListView, fileModel, delegate);
    fileListView->setColumnWidth(FileListModel::NameColumn, 400);
    connect(delegate, &FileRowDelegate::fireFileDeleteButtonClicked, this,
        &UploadView::onFileItemDelete);
    // The painted buttons take no focus: Delete on the list, which the list
    // itself ignores, removes its current file.
    fileListView->installEventFilter(this);
}

bool UploadView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == fileListView && key->key() == Qt::Key_Delete) {
        onFileItemDelete(fileListView->currentIndex().row());
        return true;
    }
    if (watched == contentListView && key->modifiers() == Qt::NoModifier
        && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        moveCurrentCell(key->key() == Qt::Key_Right ? 1 : -1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The list steps by rows; Left and Right reach a row's boxes, cell by cell,
// for Space and F2. The row stays current, so the editor keeps its entry.
void UploadView::moveCurrentCell(int step)
{
    const QModelIndex current = contentListView->currentIndex();
    const int column = current.column() + step;
    if (current.isValid() && column >= 0 && column < ContentListModel::ColumnCount)
        contentListView->selectionModel()->setCurrentIndex(
            current.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
}

void UploadView::connectSignals()
{
    connect(contentListView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &UploadView::onContentListCurrentRowChanged);
    connect(fileSelectButton, &QPushButton::clicked, this, &UploadView::onFileSelect);
    connect(folderSelectButton, &QPushButton::clicked, this, &UploadView::onFolderSelect);
    connect(contentListAllSelectButton, &QPushButton::clicked, this,
        &UploadView::onContentListAllSelect);
    connect(contentListSelectDeleteButton, &QPushButton::clicked, this,
        &UploadView::onContentListSelectDelete);
    connect(registerContentButton, &QPushButton::clicked, this, &UploadView::onRegisterContent);
    connect(registerTimer, &QTimer::timeout, this, &UploadView::onNextRegisterContent);
    connect(contentSetDataBody, &ContentDetailEditor::fireContentDetailEditorSave, this,
        &UploadView::onContentSaved);
    connect(openCopyrightListButton, &QPushButton::clicked, this,
        [this] { openSitePage(QStringLiteral("tab=4")); });
    connect(openPayContentListButton, &QPushButton::clicked, this,
        [this] { openSitePage(QStringLiteral("tab=5")); });
    connect(m_scan, &ContentScan::entryScanned, this, &UploadView::onEntryScanned);
    connect(m_scan, &ContentScan::progressChanged, this, &UploadView::onScanProgress);
    connect(m_scan, &ContentScan::finished, this, &UploadView::onScanFinished);
    connect(m_rowBatchTimer, &QTimer::timeout, this, &UploadView::addScannedEntries);
}

void UploadView::openSitePage(const QString &fragment)
{
    QUrl page = SiteConfig::current().url(SiteConfig::Host::Web, QStringLiteral("/customer/"));
    page.setFragment(fragment);
    QDesktopServices::openUrl(page);
}

// Adding entries ---------------------------------------------------------

void UploadView::onFileSelect()
{
    chooseAndAdd(false);
}

void UploadView::onFolderSelect()
{
    chooseAndAdd(true);
}

void UploadView::chooseAndAdd(bool folders)
{
    QFileDialog dialog(nullptr,
        folders ? QStringLiteral("폴더를 선택하여주세요.") : QStringLiteral("파일을 선택해주세요"),
        existingFolderOrHome(defaultDirectory));
    dialog.setObjectName(QStringLiteral("contentPathDialog"));
    FileDialogFit::fitAndPlaceAtEveryShow(&dialog);
    if (folders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList paths = dialog.selectedFiles();
    // Some dialogs list the folder a choice was made in before the choice itself.
    if (paths.size() >= 2 && paths.at(1).contains(paths.at(0)))
        paths.removeFirst();
    for (const QString &path : qAsConst(paths))
        defaultDirectory = folders ? path : QFileInfo(path).absolutePath();
    addContentsFromPaths(paths);
}

void UploadView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void UploadView::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        qCDebug(lcCompose).noquote() << "File  " << path;
        // Files dragged out of an archive or a browser are only passing through there.
        if (!path.isEmpty() && !isTemporaryDownload(path))
            paths << path;
    }
    addContentsFromPaths(paths);
}

void UploadView::addContentFromPath(const QString &path)
{
    const QSharedPointer<CONTENT_DATA> content = newContentEntry(path);
    content->scanContentFiles();
    prepareNewEntries({ content });
    appendContentRow(content);
    showSkipped(content->skipped);
}

void UploadView::addContentsFromPaths(const QStringList &paths)
{
    // Entries of a drop made while another is still being read follow its
    // entries. The defaults are read once: a read of the settings store costs
    // more than making an entry.
    const NewEntryDefaults defaults = NewEntryDefaults::read();
    for (const QString &path : paths)
        m_queuedEntries << newContentEntry(path, defaults);
    if (!m_scan->isRunning() && !m_addingPending)
        addScannedEntries();
}

void UploadView::startQueuedScan()
{
    if (!m_scanProgress) {
        m_scanProgress = new QProgressDialog(this);
        m_scanProgress->setObjectName(QStringLiteral("scanProgress"));
        DialogPlacement::placeAtEveryShow(m_scanProgress);
        m_scanProgress->setWindowTitle(QStringLiteral("파일 찾기"));
        m_scanProgress->setCancelButtonText(QStringLiteral("취소"));
        m_scanProgress->setWindowModality(Qt::WindowModal);
        m_scanProgress->setAutoReset(false);
        m_scanProgress->setAutoClose(false);
        connect(m_scanProgress, &QProgressDialog::canceled, m_scan, &ContentScan::cancel);
    }
    if (!m_scanActive) {
        m_scanActive = true;
        m_scanSkipped.clear();
        m_scanProgress->reset();
        m_scanProgress->setMinimumDuration(scanProgressDelayMs);
    }
    const QList<QSharedPointer<CONTENT_DATA>> entries = m_queuedEntries;
    m_queuedEntries.clear();
    m_scan->start(entries);
}

// The count is shown when rows are added, not at every entry: the progress
// dialog runs the event loop when its value changes.
void UploadView::onScanProgress(int scanned, int total)
{
    m_scanCount = qMakePair(scanned, total);
    if (scanned == 0)
        showScanProgress();
}

void UploadView::showScanProgress()
{
    const int scanned = m_scanCount.first;
    const int total = m_scanCount.second;
    // One large folder gives no steps to count: the bar then only shows activity.
    m_scanProgress->setRange(0, total > 1 ? total : 0);
    m_scanProgress->setLabelText(
        QStringLiteral("추가한 항목의 파일을 찾고 있습니다. (%1 / %2)").arg(scanned).arg(total));
    if (total > 1)
        m_scanProgress->setValue(scanned);
}

// Scanned entries get their rows in batches: every insertion lays the list
// out anew, so a row per entry would make a drop of thousands of entries take
// time that grows with the square of their number.
void UploadView::onEntryScanned(const QSharedPointer<CONTENT_DATA> &content)
{
    m_scanSkipped << content->skipped;
    m_pendingEntries << content;
    if (!m_rowBatchTimer->isActive())
        m_rowBatchTimer->start();
}

void UploadView::onScanFinished(bool cancelled)
{
    if (cancelled) {
        for (const QSharedPointer<CONTENT_DATA> &content : qAsConst(m_queuedEntries))
            delete content->item;
        m_queuedEntries.clear();
    }
    addScannedEntries();
}

// Entries get their rows strictly in order, one at a time: the snapshot dialog
// of one entry runs a modal loop, during which the next entries arrive. Once
// every drop is in, what the scans left out is shown in one message.
void UploadView::addScannedEntries()
{
    if (m_addingPending)
        return;
    m_rowBatchTimer->stop();
    m_addingPending = true;
    while (!m_pendingEntries.isEmpty()) {
        const QList<QSharedPointer<CONTENT_DATA>> batch = m_pendingEntries;
        m_pendingEntries.clear();
        prepareNewEntries(batch);
        appendContentRows(batch);
    }
    m_addingPending = false;
    if (m_scan->isRunning()) {
        showScanProgress();
        return;
    }
    if (!m_queuedEntries.isEmpty()) {
        startQueuedScan();
        return;
    }
    if (!m_scanActive)
        return;
    m_scanActive = false;
    m_scanProgress->reset();
    const QList<ScanSkip> skipped = m_scanSkipped;
    m_scanSkipped.clear();
    showSkipped(skipped);
}

bool UploadView::isScanning() const
{
    return m_scanActive;
}

void UploadView::showSkipped(const QList<ScanSkip> &skipped)
{
    if (!skipped.isEmpty())
        showAlert(ScanSkip::report(skipped));
}

// The settings are read once for the whole batch.
void UploadView::prepareNewEntries(const QList<QSharedPointer<CONTENT_DATA>> &contents)
{
    const QSettings store;
    for (const QSharedPointer<CONTENT_DATA> &content : contents) {
        appendContentHeader(*content, store);
        appendNewEntrySnapshots(content, store);
    }
}

// Snapshots of a new entry's videos when the defaults ask for them; never for
// adult entries.
void UploadView::appendNewEntrySnapshots(
    const QSharedPointer<CONTENT_DATA> &content, const QSettings &store)
{
    if (!SettingsKeys::snapCheck.read(store) || isAdultCategory(content->mainCateName))
        return;
    ExtractSnapshotDialog dialog(content, SettingsKeys::snapPreCount.read(store));
    dialog.exec();
    const QStringList tags = dialog.imageTags();
    if (!tags.isEmpty())
        content->description += tags.join(QLatin1String("<br>"));
}

void UploadView::appendContentRow(const QSharedPointer<CONTENT_DATA> &content)
{
    appendContentRows({ content });
}

// All rows of a batch are inserted at once, checked.
void UploadView::appendContentRows(const QList<QSharedPointer<CONTENT_DATA>> &contents)
{
    const int first = contentModel->rowCount();
    contentModel->append(contents);
    if (first == 0 && !contents.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            if (contentModel->rowCount() > 0 && !contentListView->currentIndex().isValid())
                contentListView->setCurrentIndex(
                    contentModel->index(0, ContentListModel::TitleColumn));
        });
    }
}

// The rows and the editor ------------------------------------------------

void UploadView::onContentListCurrentRowChanged(QModelIndex current, QModelIndex previous)
{
    if (contentModel->rowCount() == 0) {
        contentSetDataBody->setContentItem(nullptr);
        return;
    }
    if (previous.isValid())
        contentSetDataBody->onContentEditorSave();
    if (const QSharedPointer<CONTENT_DATA> content = contentModel->content(current.row())) {
        showContentFiles(content);
        contentSetDataBody->setContentItem(content->item);
    }
}

void UploadView::showContentFiles(const QSharedPointer<CONTENT_DATA> &content)
{
    fileModel->setEntry(content);
}

void UploadView::onContentSaved(QStandardItem *item)
{
    contentModel->contentChanged(contentModel->rowOf(item));
}

// Selection and removal --------------------------------------------------

void UploadView::onContentListAllSelect()
{
    const int rows = contentModel->rowCount();
    if (rows == 0)
        return;
    contentModel->setAllChecked(contentModel->checkedRows().size() != rows);
}

void UploadView::clearCurrentEntry()
{
    fileModel->setEntry(nullptr);
    contentSetDataBody->setContentItem(nullptr);
}

void UploadView::onContentListSelectDelete()
{
    if (contentModel->rowCount() == 0)
        return;
    CustomAlertDialog question;
    question.setAlertText(QStringLiteral("선택된 목록을 삭제하시겠습니까?"));
    question.setPositiveButtonText(QStringLiteral("예"));
    question.setNegativeButtonText(QStringLiteral("아니오"));
    // Fixed to its content like every other alert, so it cannot be resized.
    question.adjustSize();
    question.setFixedSize(question.size());
    if (question.exec() != 1)
        return;

    const QModelIndex current = contentListView->currentIndex();
    const QList<int> rows = contentModel->checkedRows();
    if (current.isValid() && rows.contains(current.row()))
        clearCurrentEntry();
    {
        // The first remaining entry is shown once, afterwards.
        const QSignalBlocker quiet(contentListView->selectionModel());
        contentModel->removeEntries(rows);
    }
    if (contentModel->rowCount() > 0) {
        const QModelIndex first = contentModel->index(0, ContentListModel::TitleColumn);
        {
            const QSignalBlocker quiet(contentListView->selectionModel());
            contentListView->setCurrentIndex(first);
        }
        onContentListCurrentRowChanged(first, QModelIndex());
    } else {
        clearCurrentEntry();
    }
}

void UploadView::onFileItemDelete(int row)
{
    const QModelIndex current = contentListView->currentIndex();
    if (!current.isValid() || row < 0 || row >= fileModel->rowCount())
        return;
    if (fileModel->rowCount() == 1)
        removeContentRow(current.row());
    else
        fileModel->removeFile(row);
}

// Removing the current row first takes the entry out of the editor, so the
// editor's save before the list moves on has nothing to store (and no title
// message to show in the middle of a registration); the list then shows the
// entry that takes the removed row's place.
void UploadView::removeContentRow(int row)
{
    const QModelIndex current = contentListView->currentIndex();
    if (current.isValid() && current.row() == row)
        clearCurrentEntry();
    contentModel->removeRows(row, 1);
}

// Registration -----------------------------------------------------------

void UploadView::setRegistering(bool registering)
{
    setEnabled(!registering);
    if (registering)
        busyIndicator->start();
    else
        busyIndicator->stop();
}

void UploadView::onRegisterContent()
{
    if (m_stepRunning)
        return;
    if (contentModel->rowCount() == 0) {
        showAlert(QStringLiteral("등록된 컨텐츠가 없습니다."));
        return;
    }
    m_tally.start();
    // Disabled already while the editor's page is read for the save, which
    // waits: no editor button may start its own work in the meantime.
    setRegistering(true);
    // An entry whose typed title was refused is left out of this run: the site
    // would otherwise get the title that was stored before.
    if (!contentSetDataBody->onContentEditorSave())
        leaveOutOfRun(contentListView->currentIndex().row());
    if (registerNextCheckedContent()) {
        registerTimer->start(registerIntervalMs);
        return;
    }
    setRegistering(false);
    if (m_tally.anyTried())
        showAlert(m_tally.closingMessage());
}

void UploadView::onNextRegisterContent()
{
    // A tick that comes while a step still waits for the site would register
    // that step's entry, still checked and in the list, a second time.
    if (m_stepRunning)
        return;
    registerTimer->stop();
    if (registerNextCheckedContent()) {
        registerTimer->start(registerIntervalMs);
        return;
    }
    setRegistering(false);
    showAlert(m_tally.closingMessage());
}

void UploadView::leaveOutOfRun(int row)
{
    const QSharedPointer<CONTENT_DATA> content = contentModel->content(row);
    if (!contentModel->isChecked(row) || !content)
        return;
    contentModel->setChecked(row, false);
    m_tally.notRegistered(content->title);
}

bool UploadView::registerNextCheckedContent()
{
    if (contentModel->rowCount() == 0)
        return false;
    m_stepRunning = true;
    const auto done = qScopeGuard([this] { m_stepRunning = false; });
    for (int row = 0; row < contentModel->rowCount(); ++row) {
        const QSharedPointer<CONTENT_DATA> content = contentModel->content(row);
        if (!contentModel->isChecked(row) || !content)
            continue;
        if (content->title.simplified().isEmpty() || content->description.simplified().isEmpty()) {
            showAlert(QStringLiteral(
                "게시물 내용이 없습니다. 내용 작성후 변경사항 저장 버튼을 눌러주세요."));
            leaveOutOfRun(row);
            return false;
        }
        if (registerContentOf(content)) {
            m_tally.registered();
            removeContentRow(row);
            return true;
        }
        leaveOutOfRun(row);
    }
    return false;
}

// The footer goes with what is sent, once per attempt: the request is made
// from a copy, so the stored description stays as the user wrote it (a retried
// entry does not collect footers) and nothing that reads the entry while the
// request waits sees the footer. The control's normalised search words are
// kept, as a registration of the entry itself would keep them.
bool UploadView::registerContentOf(const QSharedPointer<CONTENT_DATA> &content)
{
    const auto sent = QSharedPointer<CONTENT_DATA>::create(*content);
    if (SettingsKeys::contentFooterCheck.read())
        sent->description += SettingsKeys::contentFooter.read();
    const bool accepted = wwControlFactory::instance()->defaultControl()->registerContent(sent);
    content->keywords = sent->keywords;
    return accepted;
}
