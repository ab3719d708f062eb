#include "compose/textmargindelegate.h"

#include <QApplication>
#include <QPainter>

TextMarginDelegate::TextMarginDelegate(int leftMargin, int rightMargin, QObject *parent)
    : QStyledItemDelegate(parent)
    , leftMargin(leftMargin)
    , rightMargin(rightMargin)
{
}

void TextMarginDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    // The style lays the text out only for an option that still has its text.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    textRect.adjust(leftMargin, 0, -rightMargin, 0);

    const QString text = item.text;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    painter->save();
    // The item's font keeps the application's hinting: full hinting would
    // round each letter's advance and space the row's text unevenly.
    painter->setFont(item.font);
    style->drawItemText(painter, textRect, int(item.displayAlignment), item.palette,
        item.state & QStyle::State_Enabled, text, QPalette::Text);
    painter->restore();
}
