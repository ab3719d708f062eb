#include "compose/rowwidgetwindow.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>

namespace {

// Rows given widgets above and below those in view, so that a step of the
// scroll bar shows rows whose widgets are there already.
constexpr int rowsAround = 3;
// Rows assumed in view while the list has not been laid out yet.
constexpr int rowsGuessed = 30;

} // namespace

RowWidgetWindow::RowWidgetWindow(QAbstractItemView *view, AddWidgets addWidgets, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_addWidgets(std::move(addWidgets))
{
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowWidgetWindow::update);
    connect(view->model(), &QAbstractItemModel::rowsRemoved, this, &RowWidgetWindow::update);
    view->viewport()->installEventFilter(this);
}

void RowWidgetWindow::update()
{
    QAbstractItemModel *model = m_view->model();
    const int rows = model->rowCount();
    int first = 0;
    int last = -1;
    if (rows > 0) {
        const QRect area = m_view->viewport()->rect();
        const QModelIndex top = m_view->indexAt(area.topLeft());
        const QModelIndex bottom = m_view->indexAt(area.bottomLeft());
        const int topRow = top.isValid() ? top.row() : 0;
        const int bottomRow = bottom.isValid() ? bottom.row() : topRow + rowsGuessed;
        first = qMax(0, topRow - rowsAround);
        last = qMin(rows - 1, bottomRow + rowsAround);
    }
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex &index = m_rows.at(i);
        if (index.isValid() && index.row() >= first && index.row() <= last)
            continue;
        if (index.isValid())
            removeWidgets(index.row());
        m_rows.removeAt(i);
    }
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (m_view->indexWidget(index))
            continue;
        m_addWidgets(row);
        if (m_view->indexWidget(index))
            m_rows << index;
    }
}

bool RowWidgetWindow::eventFilter(QObject *watched, QEvent *event)
{
    // After the list has handled the new size, which may lay it out anew.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &RowWidgetWindow::update, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// The list deletes a widget it lets go of, later, from the event loop.
void RowWidgetWindow::removeWidgets(int row)
{
    QAbstractItemModel *model = m_view->model();
    for (int column = 0; column < model->columnCount(); ++column)
        m_view->setIndexWidget(model->index(row, column), nullptr);
}
