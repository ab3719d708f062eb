#pragma once

#include "agent/uploadfilemodel.h"

#include <QStyledItemDelegate>

class QAbstractItemView;
class QProgressBar;
class QPushButton;

// Paints the progress window's progress bars and row buttons, and turns a
// click on a painted button into the row's action: a thousand rows cost a
// thousand rows of a model instead of seven thousand widgets. What it paints
// looks as the window's style sheet makes the hidden template widgets look.
class UploadRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit UploadRowDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // Where the row's button for the action is in its cell; null when the
    // row's state offers no such action.
    QRect buttonRect(
        const QRect &cell, const QModelIndex &index, UploadFileModel::Action action) const;

signals:
    void actionTriggered(int row, UploadFileModel::Action action);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    void paintProgress(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintButtons(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The buttons' places in a cell, in the row's order of actions.
    QVector<QPair<UploadFileModel::Action, QRect>> layout(
        const QRect &cell, const QModelIndex &index) const;
    // The action whose button is at pos, or -1.
    int actionAt(
        const QPoint &pos, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QAbstractItemView *m_view;
    QProgressBar *m_bar;
    QPushButton *m_buttons[UploadFileModel::Retry + 1];
};
