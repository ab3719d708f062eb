/*
 * Draws the progress and action cells of a view with hidden template widgets, so a row owns no
 * widgets of its own. paint() lets the base class draw the cell and then adds a bar or buttons,
 * depending on the column. layout() works out the button places from the row's ActionsRole;
 * painting, buttonRect() and the hit test in actionAt() all go through it, so a click lands on
 * what was drawn. editorEvent() uses actionAt() for the pointer shape and emits actionTriggered()
 * when the left button is released over a button.
 */
#include "agent/uploadrowdelegate.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The cells' insides, as the widgets of a row were laid out before.
constexpr int barMargin = 8;
constexpr int barHeight = 10;
constexpr int buttonMargin = 6;
constexpr int buttonSpacing = 4;
constexpr int buttonMinimumWidth = 72;

// Indexed by the action's value, so the order has to follow UploadFileModel::Action from Pause to
// Retry.
const char *const buttonNames[]
    = { "rowPauseButton", "rowResumeButton", "rowCancelButton", "rowRetryButton" };

} // namespace

UploadRowDelegate::UploadRowDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_bar(new QProgressBar(view))
{
    // Hidden children of the view: the window's style sheet reaches them as it
    // reached the widgets of every row.
    m_bar->setObjectName(QStringLiteral("rowProgress"));
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->hide();
    for (int action = UploadFileModel::Pause; action <= UploadFileModel::Retry; ++action) {
        auto *button
            = new QPushButton(UploadFileModel::actionText(UploadFileModel::Action(action)), view);
        button->setObjectName(QLatin1String(buttonNames[action]));
        button->hide();
        m_buttons[action] = button;
    }
    // Without tracking, moves arrive only while a mouse button is held, and editorEvent() could
    // not follow a hovering pointer.
    view->setMouseTracking(true);
}

void UploadRowDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() == UploadFileModel::ProgressColumn)
        paintProgress(painter, option, index);
    else if (index.column() == UploadFileModel::ActionColumn)
        paintButtons(painter, option, index);
}

void UploadRowDelegate::paintProgress(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A widget that was never shown is not polished yet; the style sheet has to be applied before
    // its style and palette are used.
    m_bar->ensurePolished();
    QStyleOptionProgressBar bar;
    bar.initFrom(m_bar);
    // Centred vertically: in a cell 30 high and 200 wide the bar starts 10 below the top and is
    // 184 wide.
    bar.rect = QRect(option.rect.left() + barMargin,
        option.rect.top() + (option.rect.height() - barHeight) / 2,
        option.rect.width() - 2 * barMargin, barHeight);
    bar.minimum = 0;
    bar.maximum = 1000;
    // In thousandths, to match the maximum above: 250 fills a quarter of the bar.
    bar.progress = index.data(UploadFileModel::ProgressRole).toInt();
    bar.textVisible = false;
    bar.state |= QStyle::State_Horizontal;
    m_bar->style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, m_bar);
}

void UploadRowDelegate::paintButtons(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option tells only that the cell is hovered, so the pointer's position is read here to
    // find the one button to highlight.
    const QPoint mouse = m_view->viewport()->mapFromGlobal(QCursor::pos());
    for (const auto &place : layout(option.rect, index)) {
        QPushButton *button = m_buttons[place.first];
        QStyleOptionButton face;
        face.initFrom(button);
        face.rect = place.second;
        face.text = button->text();
        face.state |= QStyle::State_Enabled | QStyle::State_Raised;
        face.state.setFlag(QStyle::State_MouseOver,
            option.state.testFlag(QStyle::State_MouseOver) && place.second.contains(mouse));
        // The button's font is set for its text only; restoring keeps it from leaking into cells
        // painted later.
        painter->save();
        painter->setFont(button->font());
        button->style()->drawControl(QStyle::CE_PushButton, &face, painter, button);
        painter->restore();
    }
}

QVector<QPair<UploadFileModel::Action, QRect>> UploadRowDelegate::layout(
    const QRect &cell, const QModelIndex &index) const
{
    QVector<QPair<UploadFileModel::Action, QRect>> places;
    int left = cell.left() + buttonMargin;
    for (const QVariant &value : index.data(UploadFileModel::ActionsRole).toList()) {
        const auto action = UploadFileModel::Action(value.toInt());
        // The value indexes m_buttons directly, so the role must hold only actions from Pause to
        // Retry.
        QPushButton *button = m_buttons[action];
        button->ensurePolished();
        const QSize hint = button->sizeHint();
        const QRect place(left, cell.top() + (cell.height() - hint.height()) / 2,
            std::max(buttonMinimumWidth, hint.width()), hint.height());
        places.append({ action, place });
        // QRect::right() is the last pixel inside, hence the 1: in a cell starting at 100, a
        // button 72 wide covers 106 to 177 and the next starts at 182.
        left = place.right() + 1 + buttonSpacing;
    }
    return places;
}

QRect UploadRowDelegate::buttonRect(
    const QRect &cell, const QModelIndex &index, UploadFileModel::Action action) const
{
    for (const auto &place : layout(cell, index)) {
        if (place.first == action)
            return place.second;
    }
    return QRect();
}

int UploadRowDelegate::actionAt(
    const QPoint &pos, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != UploadFileModel::ActionColumn)
        return -1;
    for (const auto &place : layout(option.rect, index)) {
        if (place.second.contains(pos))
            return place.first;
    }
    return -1;
}

bool UploadRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const bool over = actionAt(static_cast<QMouseEvent *>(event)->pos(), option, index) >= 0;
        m_view->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The hovered button of the cell, not only the cell, changes.
        if (index.column() == UploadFileModel::ActionColumn)
            m_view->viewport()->update(option.rect);
        // Not consumed, so the view goes on with its own handling of the move.
        return false;
    }
    // A press over a button is reported as handled but triggers nothing; the action waits for the
    // release. The second press of a quick pair arrives as a double click and is treated alike.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return actionAt(static_cast<QMouseEvent *>(event)->pos(), option, index) >= 0;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int action
            = mouse->button() == Qt::LeftButton ? actionAt(mouse->pos(), option, index) : -1;
        if (action < 0)
            return false;
        emit actionTriggered(index.row(), UploadFileModel::Action(action));
        return true;
    }
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}
