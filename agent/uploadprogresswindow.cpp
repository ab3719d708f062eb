/*
 * Shows the upload queue in a window that is hidden rather than closed, so it goes on following
 * the scheduler. The model feeds the table through the proxy m_shown, whose rows differ from the
 * model's once the filter is on; a row from the table is therefore mapped to the source before it
 * reaches the model or showFailureOf. A change of the totals starts one short timer, and
 * updateTotal then renews the summary and the failure line. m_chosenFailure is a model row too,
 * and is dropped when the rows are numbered anew.
 */
#include "agent/uploadprogresswindow.h"

#include "agent/agentsettingspanel.h"
#include "agent/uploadfilemodel.h"
#include "agent/uploadrowdelegate.h"
#include "agent/uploadscheduler.h"
#include "base/utilities.h"
#include "data/settingskeys.h"
#include "resources/paxendoresources.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int totalDelayMs = 100;
constexpr int screenMargin = 16;
const QString failureColour = QStringLiteral("#FF6B6B");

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
    layout->addWidget(buildFailureBar());
    // Small enough to sit in a corner beside the uploader's window.
    resize(760, 420);

    // The rows have to exist before the list can scroll to them. A window already open gets no
    // show event, so the scrolling is done here as well. Asking for the keyboard focus is left to
    // bringToFront.
    connect(m_scheduler, &UploadScheduler::jobArrived, this, [this] {
        m_model->reload();
        show();
        raise();
        scrollToActiveRows();
    });
    connect(m_scheduler, &UploadScheduler::filesRemoved, this, [this] {
        // The choice is a row number, and after the reset that number may belong to another file.
        m_chosenFailure = -1;
        m_model->reset();
    });
    // While nothing can be sent the line under the list says why.
    connect(m_scheduler, &UploadScheduler::writesStopped, this, [this] { showFailureOf(-1); });
    connect(m_scheduler, &UploadScheduler::writesResumed, this, [this] { showFailureOf(-1); });
    // The total is summed once for a burst of row changes, not once per row.
    m_totalTimer.setSingleShot(true);
    m_totalTimer.setInterval(totalDelayMs);
    connect(&m_totalTimer, &QTimer::timeout, this, &UploadProgressWindow::updateTotal);
    connect(m_model, &UploadFileModel::totalChanged, this, [this] {
        if (!m_totalTimer.isActive())
            m_totalTimer.start();
    });
    // Needs the labels of both bars and the table's proxy, so it runs after everything is built;
    // it fills the summary before the first signal.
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
    // The view shows all rows or, filtered, the failed ones alone.
    m_shown = new QSortFilterProxyModel(this);
    m_shown->setSourceModel(m_model);
    // The proxy matches the text of the state number in its default key column, the first; the
    // model gives StateRole in every column. It filters again when the model announces a change,
    // so a file that fails appears in the filtered list by itself.
    m_shown->setFilterRole(UploadFileModel::StateRole);
    // The header has sections only once a model with columns is set, and the resize modes and
    // widths below need them.
    m_table->setModel(m_shown);
    auto *delegate = new UploadRowDelegate(m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &UploadRowDelegate::actionTriggered, this,
        [this](int row, UploadFileModel::Action action) {
            // With the filter on, row 0 of the table may be row 5 of the model; without the
            // mapping the action would hit another file.
            m_model->trigger(m_shown->mapToSource(m_shown->index(row, 0)).row(), action);
        });
    connect(m_table, &QTableView::clicked, this,
        [this](const QModelIndex &index) { showFailureOf(m_shown->mapToSource(index).row()); });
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
    // Narrow enough that a window in the screen's corner leaves the name room.
    m_table->setColumnWidth(UploadFileModel::SizeColumn, 96);
    m_table->setColumnWidth(UploadFileModel::ProgressColumn, 100);
    m_table->setColumnWidth(UploadFileModel::SpeedColumn, 80);
    m_table->setColumnWidth(UploadFileModel::RemainingColumn, 72);
    // Room for the two buttons a row shows at most.
    m_table->setColumnWidth(UploadFileModel::ActionColumn, 170);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    enableRowKeys();
}

void UploadProgressWindow::enableRowKeys()
{
    m_table->setFocusPolicy(Qt::StrongFocus);
    // A table moves between its cells with Tab, so the keyboard never got
    // out of it to the buttons below; the arrows move between the rows.
    m_table->setTabKeyNavigation(false);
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

// Space and Enter take the row's first action: Pause, Resume or Retry. For a row whose only action
// is Cancel they do nothing, so among the keys Delete alone cancels. These keys are used up even
// when no action fits; for others, such as the arrows, false lets the table handle them.
bool UploadProgressWindow::handleRowKey(int key)
{
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter
        && key != Qt::Key_Delete)
        return false;
    QModelIndex current = m_table->currentIndex();
    // With no current row the first press picks the first one and goes on to act on it.
    if (!current.isValid() && m_shown->rowCount() > 0)
        m_table->setCurrentIndex(current = m_shown->index(0, UploadFileModel::NameColumn));
    if (!current.isValid())
        return true;
    // The table shows the rows through the filter; the model acts on its own.
    const int row = m_shown->mapToSource(current).row();
    const QVariantList actions = current.siblingAtColumn(UploadFileModel::ActionColumn)
                                     .data(UploadFileModel::ActionsRole)
                                     .toList();
    const QVariant cancel = int(UploadFileModel::Cancel);
    if (key == Qt::Key_Delete) {
        if (actions.contains(cancel))
            m_model->trigger(row, UploadFileModel::Cancel);
    } else if (!actions.isEmpty() && actions.first() != cancel) {
        m_model->trigger(row, UploadFileModel::Action(actions.first().toInt()));
    }
    return true;
}

QWidget *UploadProgressWindow::buildFailureBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("failureBar"));
    m_failedOnly = new QCheckBox(QStringLiteral("실패한 항목만 보기"));
    m_failedOnly->setObjectName(QStringLiteral("failedOnlyBox"));
    connect(m_failedOnly, &QCheckBox::toggled, this, [this](bool only) {
        // The anchors make the whole number match: without them the pattern for state 1 would also
        // take 10. An empty expression lets every row through.
        m_shown->setFilterRegularExpression(only
                ? QRegularExpression(QStringLiteral("^%1$").arg(int(QueuedFile::Failed)))
                : QRegularExpression());
    });
    m_failure = new QLabel;
    m_failure->setObjectName(QStringLiteral("failureLabel"));
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->hide();
    auto *clear = headerButton(QStringLiteral("완료 항목 지우기"), "clearFinishedButton");
    connect(clear, &QPushButton::clicked, m_scheduler, &UploadScheduler::clearFinished);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 8, 20, 10);
    layout->addWidget(m_failedOnly);
    layout->addWidget(m_failure, 1);
    layout->addWidget(clear);
    return bar;
}

// A click on a failed row shows its reason; otherwise the first failure
// stays readable, so no reason hides behind a cut column or a tool tip.
// Above it, while the queue takes no write, why nothing is sent.
void UploadProgressWindow::showFailureOf(int sourceRow)
{
    // Called with -1 it only refreshes: the chosen failure stays while that row is still failed,
    // and after that the first failed row takes over. A click on a row that did not fail leaves
    // the choice alone as well. With no failure and nothing stopped the text is empty and the line
    // disappears.
    if (!m_model->failureText(sourceRow).isEmpty())
        m_chosenFailure = sourceRow;
    QString text = m_model->failureText(m_chosenFailure);
    if (text.isEmpty()) {
        m_chosenFailure = -1;
        text = m_model->failureText(m_model->firstFailedRow());
    }
    // Sending stopped for all files comes before the failure of one.
    const QString stopped = m_scheduler->stoppedText();
    if (!stopped.isEmpty())
        text = text.isEmpty() ? stopped : stopped + QLatin1Char('\n') + text;
    m_failure->setText(text);
    m_failure->setVisible(!text.isEmpty());
}

void UploadProgressWindow::scrollToActiveRows()
{
    const int row = m_model->firstActiveRow();
    // With nothing unfinished the row is -1, and a row the filter hides has no place in the table;
    // both give an invalid index and leave the list where it is.
    const QModelIndex shown = m_shown->mapFromSource(m_model->index(row, 0));
    if (shown.isValid())
        m_table->scrollTo(shown, QAbstractItemView::PositionAtTop);
}

void UploadProgressWindow::updateTotal()
{
    const QString text = m_model->totalText();
    if (text != totalText()) {
        // The label may hold HTML, so the plain text is kept beside it as a property, for the
        // comparison above and for totalText. It is set before totalChanged goes out, so a
        // receiver asking totalText gets the new text.
        m_total->setProperty("plainText", text);
        // The failures lead, in their own colour.
        const int failed = m_model->failedCount();
        // Must equal the lead the model's totalText puts in front, as it is cut off by length:
        // with one failure its 8 characters go into the coloured span and the rest follows plain.
        const QString lead = failed ? QStringLiteral("%1개 실패 · ").arg(failed) : QString();
        m_total->setText(lead.isEmpty()
                ? text.toHtmlEscaped()
                : QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>%3")
                      .arg(failureColour, lead.toHtmlEscaped(),
                          text.mid(lead.size()).toHtmlEscaped()));
        emit totalChanged(text);
    }
    // Runs also when the total is the same: a failure's reason or the queue's stop may have
    // changed without it.
    showFailureOf(-1);
}

QString UploadProgressWindow::totalText() const
{
    return m_total->property("plainText").toString();
}

QString UploadProgressWindow::failureText() const
{
    // isHidden asks about the label itself, so its text is still given while the whole window is
    // hidden.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

QStringList UploadProgressWindow::rowTexts() const
{
    QStringList texts;
    // Reads the model and not the proxy, so the filter leaves out nothing. The progress and action
    // columns have no display text.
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

void UploadProgressWindow::bringToFront()
{
    // Clears only the minimised flag, so a maximised window stays maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void UploadProgressWindow::closeEvent(QCloseEvent *event)
{
    // Ignored, so Qt does not carry out the close itself; hide keeps the list and leads to
    // hideEvent, which saves the place.
    event->ignore();
    hide();
}

void UploadProgressWindow::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        restorePlace();
    }
    QWidget::showEvent(event);
    scrollToActiveRows();
}

void UploadProgressWindow::hideEvent(QHideEvent *event)
{
    rememberPlace();
    QWidget::hideEvent(event);
}

void UploadProgressWindow::restorePlace()
{
    // Fails when nothing usable was saved, as on a first run; only then is the corner used.
    if (restoreGeometry(SettingsKeys::agentWindowGeometry.read()))
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The uploader's window opens in the middle of the screen with its
    // buttons there; the corner keeps clear of them.
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size().expandedTo(size());
    // right() and bottom() are the last pixels inside, hence the 1: on a 1920 by 1040 area
    // starting at 0, 0 a 760 by 420 frame goes to 1144, 604 and ends 16 pixels from both edges.
    move(area.right() - frame.width() - screenMargin + 1,
        area.bottom() - frame.height() - screenMargin + 1);
}

void UploadProgressWindow::rememberPlace()
{
    // A window never placed would save a position nobody chose, and restorePlace would take it
    // instead of the corner next time.
    if (m_placed)
        SettingsKeys::agentWindowGeometry.write(saveGeometry());
}
