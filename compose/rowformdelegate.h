#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QLabel;

// The common ground of the list delegates that paint rows from hidden
// template forms: where a row's widget used to lie in its cell, the form laid
// out there, and a label's text drawn cut to fit as the label drew it.
class RowFormDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit RowFormDelegate(QAbstractItemView *view);

    // Where a row's widget lay in a cell of the list (the text rectangle of
    // an empty item, inside the cell's border and padding): the place of
    // what is painted there and of an open editor.
    QRect widgetRect(const QRect &cell) const;

protected:
    // The cell's background, selection and focus as for any item, without
    // its text or check box: what lies on it is painted from a form.
    void paintBackground(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Lays the form out at size, polished by the style sheet first.
    static void layOut(QWidget *form, const QSize &size);
    // Draws text in the label's font and colour (its disabled colour unless
    // enabled) into place, cut with "..." to place's width.
    static void paintLabelText(QPainter *painter, const QLabel *label, const QRect &place,
        const QString &text, bool enabled);

    QAbstractItemView *view() const { return m_view; }

private:
    QAbstractItemView *m_view;
};
