#pragma once

#include <QListView>

// The pictures of the image attach dialog as thumbnails, in the order they
// will be uploaded. The order changes by dragging a thumbnail onto another
// one; nothing can be dropped in from outside.
class ImageListView : public QListView {
    Q_OBJECT

public:
    explicit ImageListView(QWidget *parent = nullptr);

    // Removes the current row, if any, and reports the row that is current then.
    void removeCurrentRow();
    // What a drop does: the selected row moves to the target's row and
    // becomes current. Nothing happens without a selected row or a target.
    void moveSelectedRowTo(const QModelIndex &target);

signals:
    // After every change of the current index; -1 when there is none.
    void fireCurrentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dropEvent(QDropEvent *event) override;
};
