/*
 * Turns a drop into a move of the selected row within the model, and passes changes of the current
 * index on as row numbers.
 */
#include "editor/imagelistview.h"

#include <QDropEvent>
#include <QStandardItemModel>

ImageListView::ImageListView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragDropOverwriteMode(false);
    setResizeMode(QListView::Adjust);
}

void ImageListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    emit fireCurrentRowChanged(current.row());
}

void ImageListView::removeCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        model()->removeRow(current.row());
    // The view picks its next current row before the old one is gone: deleting row 0 of two first
    // reports 1, and this corrects it to 0.
    emit fireCurrentRowChanged(currentIndex().row());
}

// The standard drop would copy the item's data into a new row; the list only
// ever reorders.
void ImageListView::dropEvent(QDropEvent *event)
{
    // After a drag that ends as a move the view deletes the source row itself, on top of the move
    // done here.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    moveSelectedRowTo(indexAt(event->pos()));
}

void ImageListView::moveSelectedRowTo(const QModelIndex &target)
{
    auto *items = qobject_cast<QStandardItemModel *>(model());
    const QModelIndex dragged = selectionModel()->selectedIndexes().value(0);
    if (!items || !dragged.isValid() || !target.isValid())
        return;
    const int to = target.row();
    // Moving row 0 of A B C to row 2 first leaves B C; inserting at 2 then gives B C A.
    items->insertRow(to, items->takeRow(dragged.row()));
    setCurrentIndex(items->index(to, 0));
}
