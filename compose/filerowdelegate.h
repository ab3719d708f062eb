#pragma once

#include "compose/rowformdelegate.h"

#include <QPersistentModelIndex>

class FileTitleView;

// Paints the file list's name cells as their widgets looked (the remove
// button and the file name cut with "...") from a hidden template inside the
// list, and turns a click on a painted remove button into
// fireFileDeleteButtonClicked.
class FileRowDelegate : public RowFormDelegate {
    Q_OBJECT

public:
    explicit FileRowDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // Where a name cell's remove button lies in the cell's widget place
    // (widgetRect).
    QRect removeButtonRect(const QRect &place) const;
    // Where a name cell's file name is drawn in the cell's widget place.
    QRect nameRect(const QRect &place) const;

signals:
    // The remove button of the row was clicked.
    void fireFileDeleteButtonClicked(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    bool onButton(
        const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos) const;

    FileTitleView *m_form;
    // The button the mouse was pressed on: a click is a press and a release
    // on the same button.
    QPersistentModelIndex m_pressed;
};
