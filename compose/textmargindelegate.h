#pragma once

#include <QStyledItemDelegate>

// Draws item text with extra room on the left and right, for the drop-down
// lists of the category boxes (the right margin keeps right-aligned names
// clear of the scroll bar).
class TextMarginDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TextMarginDelegate(int leftMargin, int rightMargin, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    const qint32 leftMargin;
    const qint32 rightMargin;
};
