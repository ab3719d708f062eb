#include "compose/rowformdelegate.h"

#include "compose/elidedtext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>

RowFormDelegate::RowFormDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

// As the list placed a cell widget: over an item without data, with the
// list's own options.
QRect RowFormDelegate::widgetRect(const QRect &cell) const
{
    QStyleOptionViewItem item;
    item.initFrom(m_view);
    item.widget = m_view;
    item.rect = cell;
    const int icon = m_view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_view);
    item.decorationSize = m_view->iconSize().isValid() ? m_view->iconSize() : QSize(icon, icon);
    item.decorationPosition = QStyleOptionViewItem::Left;
    item.decorationAlignment = Qt::AlignCenter;
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The widget took the whole text rectangle, not just an empty text's.
    item.showDecorationSelected = true;
    return m_view->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, m_view);
}

void RowFormDelegate::paintBackground(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.text.clear();
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}

// A hidden form is never laid out by events: its layout is set to the size
// directly, which does nothing while the size stays the same.
void RowFormDelegate::layOut(QWidget *form, const QSize &size)
{
    form->ensurePolished();
    if (form->size() != size)
        form->resize(size);
    form->layout()->setGeometry(QRect(QPoint(), size));
}

void RowFormDelegate::paintLabelText(
    QPainter *painter, const QLabel *label, const QRect &place, const QString &text, bool enabled)
{
    const QString shown = elidedText(QFontMetrics(label->font()), text, place.width());
    painter->save();
    painter->setFont(label->font());
    label->style()->drawItemText(painter, place, int(label->alignment()), label->palette(), enabled,
        shown, label->foregroundRole());
    painter->restore();
}
