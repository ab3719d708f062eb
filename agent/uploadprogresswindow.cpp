#include "agent/uploadprogresswindow.h"

#include "agent/agentsettingspanel.h"
#include "agent/uploadfilemodel.h"
#include "agent/uploadrowdelegate.h"
#include "agent/uploadscheduler.h"
#include "base/utilities.h"
#include "resources/paxendoresources.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int totalDelayMs = 100;

QPushButton *headerButton(const QString &text, const char *objectName)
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
    , m_model(new UploadFileModel(scheduler, this))
{
    setObjectName(QStringLiteral("uploadProgressWindow"));
    setWindowTitle(QStringLiteral("Paxendo 업로드"));
    initPaxendoResources();
    QString sheet;
    appendStyleSheet(sheet, QStringLiteral(":/qss/uploadprogresswindow.qss"));
    setStyleSheet(sheet);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new AgentSettingsPanel(scheduler));
    buildTable();
    layout->addWidget(m_table, 1);
    resize(980, 420);

    connect(m_scheduler, &UploadScheduler::jobArrived, this, [this] {
        m_model->reload();
        show();
        raise();
    });
    // The total is summed once for a burst of row changes, not once per row.
    m_totalTimer.setSingleShot(true);
    m_totalTimer.setInterval(totalDelayMs);
    connect(&m_totalTimer, &QTimer::timeout, this, &UploadProgressWindow::updateTotal);
    connect(m_model, &UploadFileModel::totalChanged, this, [this] {
        if (!m_totalTimer.isActive())
            m_totalTimer.start();
    });
    updateTotal();
}

QWidget *UploadProgressWindow::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto *title = new QLabel(QStringLiteral("업로드 진행 상황"));
    title->setObjectName(QStringLiteral("titleLabel"));
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalLabel"));
    auto *pauseAll = headerButton(QStringLiteral("모두 일시정지"), "pauseAllButton");
    auto *resumeAll = headerButton(QStringLiteral("모두 재개"), "resumeAllButton");
    auto *cancelAll = headerButton(QStringLiteral("모두 취소"), "cancelAllButton");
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
    return header;
}

// One view over the model; the delegate paints the bars and buttons that
// were widgets of every row.
void UploadProgressWindow::buildTable()
{
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("fileTable"));
    m_table->setModel(m_model);
    auto *delegate = new UploadRowDelegate(m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &UploadRowDelegate::actionTriggered, m_model, &UploadFileModel::trigger);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setSectionResizeMode(UploadFileModel::NameColumn, QHeaderView::Stretch);
    columns->setSectionResizeMode(UploadFileModel::StateColumn, QHeaderView::Stretch);
    // Fixed widths: sizing a column to its contents would measure every row.
    m_table->setColumnWidth(UploadFileModel::SizeColumn, 100);
    m_table->setColumnWidth(UploadFileModel::ProgressColumn, 140);
    m_table->setColumnWidth(UploadFileModel::SpeedColumn, 96);
    m_table->setColumnWidth(UploadFileModel::RemainingColumn, 84);
    // Room for the two buttons a row shows at most.
    m_table->setColumnWidth(UploadFileModel::ActionColumn, 170);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    enableRowKeys();
}

void UploadProgressWindow::enableRowKeys()
{
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setAccessibleName(QStringLiteral("업로드 파일 목록"));
    m_table->setAccessibleDescription(
        QStringLiteral("화살표로 파일을 고르고, 스페이스로 일시정지·재개·다시 시도, Delete로 "
                       "취소합니다."));
    m_table->installEventFilter(this);
}

bool UploadProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress)
        return handleRowKey(static_cast<QKeyEvent *>(event)->key());
    return QWidget::eventFilter(watched, event);
}

bool UploadProgressWindow::handleRowKey(int key)
{
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter
        && key != Qt::Key_Delete)
        return false;
    QModelIndex current = m_table->currentIndex();
    if (!current.isValid() && m_model->rowCount() > 0)
        m_table->setCurrentIndex(current = m_model->index(0, UploadFileModel::NameColumn));
    if (!current.isValid())
        return true;
    const QVariantList actions = current.siblingAtColumn(UploadFileModel::ActionColumn)
                                     .data(UploadFileModel::ActionsRole)
                                     .toList();
    const QVariant cancel = int(UploadFileModel::Cancel);
    if (key == Qt::Key_Delete) {
        if (actions.contains(cancel))
            m_model->trigger(current.row(), UploadFileModel::Cancel);
    } else if (!actions.isEmpty() && actions.first() != cancel) {
        m_model->trigger(current.row(), UploadFileModel::Action(actions.first().toInt()));
    }
    return true;
}

void UploadProgressWindow::updateTotal()
{
    const QString text = m_model->totalText();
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
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList cells;
        for (const int column : { UploadFileModel::NameColumn, UploadFileModel::SizeColumn,
                 UploadFileModel::SpeedColumn, UploadFileModel::RemainingColumn,
                 UploadFileModel::StateColumn })
            cells.append(m_model->index(row, column).data().toString());
        texts.append(cells.join(QStringLiteral(" | ")));
    }
    return texts;
}

void UploadProgressWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
