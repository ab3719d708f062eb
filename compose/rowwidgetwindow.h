#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>

#include <functional>

class QAbstractItemView;

// Gives the rows of a list their cell widgets only while they are in view,
// with a margin of rows around, and takes the widgets of rows that left it.
// Every cell widget is a child of the list's viewport, and each move and
// repaint of one walks all its siblings: widgets for every row would make each
// step of a long list cost time growing with the list. What a widget shows
// must therefore come from the row's record or item, never live only in the
// widget.
class RowWidgetWindow : public QObject {
    Q_OBJECT

public:
    // addWidgets(row) sets the cell widgets of a row that has none.
    using AddWidgets = std::function<void(int row)>;

    RowWidgetWindow(QAbstractItemView *view, AddWidgets addWidgets, QObject *parent = nullptr);

    // Brings the widgets in line with the rows in view; called by itself when
    // the list scrolls, shrinks or grows its viewport, and by the owner after
    // it inserted rows.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeWidgets(int row);

    QAbstractItemView *m_view;
    AddWidgets m_addWidgets;
    // The rows that have widgets; a removed row's index turns invalid.
    QList<QPersistentModelIndex> m_rows;
};
