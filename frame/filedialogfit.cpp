#include "frame/filedialogfit.h"

#include "frame/dialogplacement.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace {

// The columns of Qt's file list.
enum Column { Name, Size, Type, Date };

// The width a cell of the list needs for the text, as its delegate measures it.
int cellWidth(const QTreeView *view, const QString &text)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

// The widest of the typical texts of a column, formatted as Qt's file model
// formats them: in the system's locale, sizes in binary units (1.2 GB, and
// the longest figure of a unit, just under 1024 MiB), times in the short
// format (a late date with two-digit parts is among the widest).
int typicalWidth(const QTreeView *view, Column column)
{
    const QLocale locale = QLocale::system();
    switch (column) {
    case Size:
        return qMax(cellWidth(view, locale.formattedDataSize(qint64(1288490189))),
            cellWidth(view, locale.formattedDataSize(qint64(1073731461))));
    case Date:
        return cellWidth(view,
            locale.toString(
                QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat));
    default:
        return 0;
    }
}

void widenColumns(QTreeView *view)
{
    QHeaderView *header = view->header();
    for (const Column column : { Size, Type, Date }) {
        const int needed = qMax(header->sectionSizeHint(column), typicalWidth(view, column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

// The width the list needs to show every column, the name column at least
// as wide as its header, with room for a vertical scroll bar.
int neededListWidth(const QTreeView *view)
{
    const QHeaderView *header = view->header();
    int width = qMax(header->sectionSize(Name), header->sectionSizeHint(Name));
    for (const Column column : { Size, Type, Date })
        width += header->sectionSize(column);
    int chrome = view->width() - view->viewport()->width();
    if (!view->verticalScrollBar()->isVisible())
        chrome += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return width + chrome;
}

void fit(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>();
    if (!view)
        return;
    widenColumns(view);
    const int area = DialogPlacement::screenOf(dialog)->availableGeometry().width();
    const int missing = neededListWidth(view) - view->width();
    if (missing > 0)
        dialog->resize(qMin(dialog->width() + missing, area), dialog->height());
}

class FileDialogFitter : public QObject {
public:
    explicit FileDialogFitter(QFileDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous())
            fit(m_dialog);
        return false;
    }

private:
    QFileDialog *m_dialog;
};

} // namespace

namespace FileDialogFit {

void fitAndPlaceAtEveryShow(QFileDialog *dialog)
{
    DialogPlacement::placeAtEveryShow(dialog);
    // Installed after the placer, so it sees each show first: the dialog is
    // placed at its fitted size.
    new FileDialogFitter(dialog);
}

} // namespace FileDialogFit
