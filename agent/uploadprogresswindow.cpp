#include "agent/uploadprogresswindow.h"

#include "agent/uploadscheduler.h"
#include "base/utilities.h"
#include "resources/paxendoresources.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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

constexpr int tickMs = 1000;
constexpr int totalDelayMs = 100;

QString remainingText(qint64 bytes, qint64 speed)
{
    if (speed <= 0 || bytes <= 0)
        return QStringLiteral("-");
    const qint64 seconds = bytes / speed + 1;
    if (seconds >= 3600)
        return QStringLiteral("%1시간 %2분").arg(seconds / 3600).arg(seconds % 3600 / 60);
    if (seconds >= 60)
        return QStringLiteral("%1분 %2초").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1초").arg(seconds);
}

QPushButton *smallButton(const QString &text, const char *objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

UploadProgressWindow::UploadProgressWindow(UploadScheduler *scheduler, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("uploadProgressWindow"));
    setWindowTitle(QStringLiteral("Paxendo 업로드"));
    initPaxendoResources();
    QString sheet;
    appendStyleSheet(sheet, QStringLiteral(":/qss/uploadprogresswindow.qss"));
    setStyleSheet(sheet);
    build();
    reload();
    connect(m_scheduler, &UploadScheduler::fileChanged, this, &UploadProgressWindow::updateRow);
    connect(m_scheduler, &UploadScheduler::progressed, this, &UploadProgressWindow::onProgress);
    connect(m_scheduler, &UploadScheduler::jobArrived, this, [this] {
        reload();
        show();
        raise();
    });
    connect(&m_ticker, &QTimer::timeout, this, &UploadProgressWindow::tick);
    m_ticker.start(tickMs);
    // The total is summed once for a burst of row changes, not once per row.
    m_totalTimer.setSingleShot(true);
    m_totalTimer.setInterval(totalDelayMs);
    connect(&m_totalTimer, &QTimer::timeout, this, &UploadProgressWindow::updateTotal);
}

void UploadProgressWindow::build()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto *title = new QLabel(QStringLiteral("업로드 진행 상황"));
    title->setObjectName(QStringLiteral("titleLabel"));
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalLabel"));
    auto *pauseAll = smallButton(QStringLiteral("모두 일시정지"), "pauseAllButton");
    auto *resumeAll = smallButton(QStringLiteral("모두 재개"), "resumeAllButton");
    auto *cancelAll = smallButton(QStringLiteral("모두 취소"), "cancelAllButton");
    connect(pauseAll, &QPushButton::clicked, m_scheduler, &UploadScheduler::pauseAll);
    connect(resumeAll, &QPushButton::clicked, m_scheduler, &UploadScheduler::resumeAll);
    connect(cancelAll, &QPushButton::clicked, m_scheduler, &UploadScheduler::cancelAll);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 14, 20, 14);
    auto *titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(m_total);
    headerLayout->addLayout(titles, 1);
    headerLayout->addWidget(pauseAll);
    headerLayout->addWidget(resumeAll);
    headerLayout->addWidget(cancelAll);

    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("fileTable"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("파일 이름"), QStringLiteral("크기"),
        QStringLiteral("진행률"), QStringLiteral("속도"), QStringLiteral("남은 시간"),
        QStringLiteral("상태"), QString() });
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(StateColumn, QHeaderView::Stretch);
    for (const int column : { SizeColumn, SpeedColumn, RemainingColumn })
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->setColumnWidth(ProgressColumn, 140);
    // Cell widgets do not size their column: room for the two buttons a row shows at most.
    m_table->setColumnWidth(ActionColumn, 170);
    m_table->verticalHeader()->setDefaultSectionSize(44);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_table, 1);
    resize(980, 420);
}

void UploadProgressWindow::reload()
{
    for (const QueuedFile &file : m_scheduler->files()) {
        if (!m_rows.contains(file.id))
            addRow(file);
        updateRow(file.id);
    }
}

void UploadProgressWindow::addRow(const QueuedFile &file)
{
    Row &row = m_rows[file.id];
    row.index = m_table->rowCount();
    m_table->insertRow(row.index);
    for (int column = 0; column < ColumnCount; ++column) {
        if (column != ProgressColumn && column != ActionColumn)
            m_table->setItem(row.index, column, new QTableWidgetItem);
    }
    row.bar = new QProgressBar;
    row.bar->setObjectName(QStringLiteral("rowProgress"));
    row.bar->setRange(0, 1000);
    row.bar->setTextVisible(false);
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(8, 14, 8, 14);
    holderLayout->addWidget(row.bar);
    m_table->setCellWidget(row.index, ProgressColumn, holder);
    m_table->setCellWidget(row.index, ActionColumn, rowButtons(row, file.id));
}

QWidget *UploadProgressWindow::rowButtons(Row &row, qint64 id)
{
    auto *buttons = new QWidget;
    auto *layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    row.pause = smallButton(QStringLiteral("일시정지"), "rowPauseButton");
    row.resume = smallButton(QStringLiteral("재개"), "rowResumeButton");
    row.cancel = smallButton(QStringLiteral("취소"), "rowCancelButton");
    row.retry = smallButton(QStringLiteral("다시 시도"), "rowRetryButton");
    connect(row.pause, &QPushButton::clicked, this, [this, id] { m_scheduler->pause(id); });
    connect(row.resume, &QPushButton::clicked, this, [this, id] { m_scheduler->resume(id); });
    connect(row.cancel, &QPushButton::clicked, this, [this, id] { m_scheduler->cancel(id); });
    connect(row.retry, &QPushButton::clicked, this, [this, id] { m_scheduler->retry(id); });
    for (QPushButton *button : { row.pause, row.resume, row.cancel, row.retry }) {
        button->setMinimumWidth(72);
        layout->addWidget(button);
    }
    layout->addStretch();
    return buttons;
}

QString UploadProgressWindow::stateText(const QueuedFile &file, qint64 retryInMs)
{
    switch (file.state) {
    case QueuedFile::Resolving:
        return QStringLiteral("확인 중");
    case QueuedFile::Waiting:
        return QStringLiteral("대기 중");
    case QueuedFile::Sending:
        return QStringLiteral("전송 중");
    case QueuedFile::Paused:
        return QStringLiteral("일시정지");
    case QueuedFile::Retrying:
        return QStringLiteral("%1초 후 다시 시도")
            .arg((std::max<qint64>(0, retryInMs) + 999) / 1000);
    case QueuedFile::Done:
        return QStringLiteral("완료");
    case QueuedFile::Failed:
        return QStringLiteral("실패: %1").arg(file.reason);
    case QueuedFile::Cancelled:
        return QStringLiteral("취소됨");
    case QueuedFile::Merged:
        return QStringLiteral("완료 (다른 작업에서 전송)");
    }
    return QString();
}

void UploadProgressWindow::updateRow(qint64 id)
{
    if (!m_rows.contains(id)) {
        reload();
        return;
    }
    Row &row = m_rows[id];
    const QueuedFile file = m_scheduler->file(id);
    const qint64 offset = file.state == QueuedFile::Done || file.state == QueuedFile::Merged
        ? file.size
        : m_scheduler->offsetOf(id);
    // Until the site has named the file, the row shows the item as handed over.
    m_table->item(row.index, NameColumn)->setText(file.name.isEmpty() ? file.item : file.name);
    m_table->item(row.index, SizeColumn)
        ->setText(file.size >= 0 ? formatByteSize(quint64(file.size)) : QStringLiteral("-"));
    row.bar->setValue(file.size > 0 ? int(offset * 1000 / file.size)
                                    : (file.state == QueuedFile::Done ? 1000 : 0));
    const bool sending = file.state == QueuedFile::Sending;
    m_table->item(row.index, SpeedColumn)
        ->setText(sending && row.speed > 0
                ? formatByteSize(quint64(row.speed)) + QStringLiteral("/s")
                : QStringLiteral("-"));
    m_table->item(row.index, RemainingColumn)
        ->setText(sending ? remainingText(file.size - offset, row.speed) : QStringLiteral("-"));
    m_table->item(row.index, StateColumn)->setText(stateText(file, m_scheduler->retryInMs(id)));
    m_table->item(row.index, StateColumn)->setData(Qt::UserRole, int(file.state));
    row.pause->setVisible(
        sending || file.state == QueuedFile::Waiting || file.state == QueuedFile::Retrying);
    row.resume->setVisible(file.state == QueuedFile::Paused);
    row.cancel->setVisible(!file.isFinished());
    row.retry->setVisible(file.state == QueuedFile::Failed || file.state == QueuedFile::Cancelled);
    row.finished = file.isFinished();
    if (!m_totalTimer.isActive())
        m_totalTimer.start();
}

void UploadProgressWindow::onProgress(qint64 id, qint64 offset)
{
    if (!m_rows.contains(id))
        return;
    Row &row = m_rows[id];
    if (!row.sampled.isValid() || row.lastOffset < 0) {
        row.sampled.start();
        row.lastOffset = offset;
    }
    const QueuedFile file = m_scheduler->file(id);
    if (file.size > 0)
        row.bar->setValue(int(offset * 1000 / file.size));
}

// Speeds are sampled once a second and smoothed, so a burst does not make
// the remaining time jump.
void UploadProgressWindow::tick()
{
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        Row &row = it.value();
        if (row.finished)
            continue;
        const qint64 offset = m_scheduler->offsetOf(it.key());
        if (row.sampled.isValid() && row.lastOffset >= 0 && row.sampled.elapsed() > 0) {
            const qint64 now
                = std::max<qint64>(0, offset - row.lastOffset) * 1000 / row.sampled.elapsed();
            row.speed = row.speed == 0 ? now : (row.speed * 2 + now) / 3;
        }
        row.sampled.start();
        row.lastOffset = offset;
        updateRow(it.key());
    }
}

void UploadProgressWindow::updateTotal()
{
    const QList<QueuedFile> files = m_scheduler->files();
    int done = 0;
    qint64 total = 0;
    qint64 sent = 0;
    for (const QueuedFile &file : files) {
        const bool finished = file.state == QueuedFile::Done || file.state == QueuedFile::Merged;
        done += finished;
        if (file.size > 0) {
            total += file.size;
            sent += finished ? file.size : std::min(file.size, m_scheduler->offsetOf(file.id));
        }
    }
    const QString text = QStringLiteral("파일 %1개 중 %2개 완료 · %3 / %4")
                             .arg(files.size())
                             .arg(done)
                             .arg(formatByteSize(quint64(sent)), formatByteSize(quint64(total)));
    if (text != m_total->text()) {
        m_total->setText(text);
        emit totalChanged(text);
    }
}

QString UploadProgressWindow::totalText() const
{
    return m_total->text();
}

QStringList UploadProgressWindow::rowTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        for (const int column :
            { NameColumn, SizeColumn, SpeedColumn, RemainingColumn, StateColumn })
            cells.append(m_table->item(row, column)->text());
        texts.append(cells.join(QStringLiteral(" | ")));
    }
    return texts;
}

void UploadProgressWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
