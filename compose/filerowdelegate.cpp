/*
 * Draws each file's name cell from one hidden form and turns mouse events on the painted button
 * into delete signals. Painting and hit testing take their rectangles from the same helpers, so
 * the area that reacts is the area drawn. The form is shared by all rows, so its geometry is valid
 * only straight after layOut for the cell in question. A click spans two events, with m_pressed
 * holding the row in between.
 */
#include "compose/filerowdelegate.h"

#include "compose/filelistmodel.h"
#include "compose/filetitleview.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

FileRowDelegate::FileRowDelegate(QAbstractItemView *view)
    : RowFormDelegate(view)
    , m_form(new FileTitleView(view))
{
    // A hidden child of the list: the style sheet reaches it as it reached
    // the widgets of every row.
    m_form->hide();
    // The button's hover look follows the pointer.
    view->setMouseTracking(true);
}

void FileRowDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != FileListModel::NameColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    paintBackground(painter, option, index);
    const QRect place = widgetRect(option.rect);
    const QPushButton *button = m_form->removeButton();
    // The row looks as enabled as its list, whatever the hidden form is.
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    QStyleOptionButton face;
    // Takes over the button's font and palette, but also the state of a hidden widget, so the
    // lines below set focus, hover and enabling anew.
    face.initFrom(button);
    face.rect = removeButtonRect(place);
    face.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    face.state.setFlag(QStyle::State_Enabled, enabled);
    face.state |= QStyle::State_Raised;
    // The option's hover flag covers the item, not the button, so the pointer's own position
    // decides whether the button looks hovered.
    const QPoint mouse = view()->viewport()->mapFromGlobal(QCursor::pos());
    face.state.setFlag(QStyle::State_MouseOver,
        enabled && option.state.testFlag(QStyle::State_MouseOver) && face.rect.contains(mouse));
    button->style()->drawControl(QStyle::CE_PushButton, &face, painter, button);
    paintLabelText(painter, m_form->label(), nameRect(place), index.data().toString(), enabled);
}

QRect FileRowDelegate::removeButtonRect(const QRect &place) const
{
    layOut(m_form, place.size());
    // The form is laid out from its own origin: a button at (4, 6) in a cell at (0, 56) ends up at
    // (4, 62).
    return m_form->removeButton()->geometry().translated(place.topLeft());
}

QRect FileRowDelegate::nameRect(const QRect &place) const
{
    layOut(m_form, place.size());
    return m_form->label()->geometry().translated(place.topLeft());
}

bool FileRowDelegate::onButton(
    const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const
{
    return index.column() == FileListModel::NameColumn
        && removeButtonRect(widgetRect(option.rect)).contains(pos);
}

bool FileRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model)
    switch (event->type()) {
    case QEvent::MouseMove:
        // The hovered button, not only the row, changes its look.
        if (index.column() == FileListModel::NameColumn)
            view()->viewport()->update(option.rect);
        return false;
    case QEvent::MouseButtonPress:
    // The second press of a fast double click arrives as this event, so it has to start a click as
    // well.
    case QEvent::MouseButtonDblClick:
        if (!onButton(option, index, static_cast<QMouseEvent *>(event)->pos()))
            return false;
        // Kept as a persistent index: it follows its row when others are removed, and becomes
        // invalid if its own row goes.
        m_pressed = index;
        return true;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool clicked = mouse->button() == Qt::LeftButton && m_pressed == index
            && onButton(option, index, mouse->pos());
        // Cleared before the signal, whose receiver may remove the row, and also when the release
        // misses the button.
        m_pressed = QPersistentModelIndex();
        if (!clicked)
            return false;
        emit fireFileDeleteButtonClicked(index.row());
        return true;
    }
    default:
        return false;
    }
}
