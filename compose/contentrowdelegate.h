#pragma once

#include "compose/rowformdelegate.h"

#include <QPersistentModelIndex>
#include <QPointer>

class CategoryComboBox;
class ContentTitleView;
class CustomCheckBox;

// Paints the content list's rows as their widgets looked (check box and
// title cut with "...", the two category boxes, the adult box) from hidden
// template widgets inside the list, which the style sheet reaches as it
// reached every row's widgets. A click or Space on a painted box toggles it
// in the model; a click, F2 or Space on a category cell opens a real category
// box, for that cell alone, with its list already open. Ten thousand rows
// cost ten thousand rows of a model, not fifty thousand widgets.
class ContentRowDelegate : public RowFormDelegate {
    Q_OBJECT

public:
    explicit ContentRowDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // Where a title or adult cell's check box lies in the cell's widget
    // place (widgetRect); null for the other cells.
    QRect checkBoxRect(const QRect &place, int column) const;
    // Where a title cell's title is drawn in the cell's widget place.
    QRect titleRect(const QRect &place) const;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    void paintCategory(
        QPainter *painter, const QRect &place, const QModelIndex &index, bool enabled) const;
    void paintCheckBox(QPainter *painter, const QWidget *box, const QRect &rect,
        const QModelIndex &index, bool enabled) const;
    bool toggle(QAbstractItemModel *model, const QModelIndex &index) const;
    void openCategoryBox(const QModelIndex &index);

    ContentTitleView *m_titleForm;
    CategoryComboBox *m_categoryForm;
    CustomCheckBox *m_adultForm;
    // The cell whose box the mouse was pressed on: a click is a press and a
    // release on the same box.
    QPersistentModelIndex m_pressed;
    // The category box last opened, while it is open.
    QPointer<CategoryComboBox> m_openBox;
};
