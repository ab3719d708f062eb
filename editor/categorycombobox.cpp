/*
 * Fills a combo box with category names and codes from SiteDB and reports the user's choice
 * together with the row's item. The fill functions pass a row source to fill, which appends
 * entries and returns the position to select. A row box is filled first and connected afterwards;
 * from then on a change runs through onCurrentIndexChanged into the signal. Its read-only line
 * edit sends clicks to the event filter, which opens the list, and showPopup then places it.
 */
#include "editor/categorycombobox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>

namespace {

// The value of the site column of the category table for this site.
const QString siteKey = QStringLiteral("Paxendo");
const int visibleEntries = 20;

} // namespace

CategoryComboBox::CategoryComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setMaxVisibleItems(visibleEntries);
}

CategoryComboBox::CategoryComboBox(QStandardItem *item, CategoryType cateType,
    const QString &mainCateName, const QString &subCateName)
    : QComboBox(nullptr)
    , m_item(item)
    , m_cateType(cateType)
    , m_alignRight(true)
{
    setMaxVisibleItems(visibleEntries);
    // The line edit comes before the entries, so selecting one below also sets its text.
    installRowLineEdit();
    int selected = 0;
    if (cateType == MainCategory) {
        selected = fillMain(mainCateName);
    } else {
        clear();
        selected = fillSub(mainCateName, subCateName);
    }
    // With no categories selected is 0 but there is no entry 0, and the box stays without a
    // current one.
    setCurrentIndex(selected);
    // Connected only now, so building the row tells nobody of a change.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CategoryComboBox::onCurrentIndexChanged);
}

void CategoryComboBox::installRowLineEdit()
{
    auto *edit = new QLineEdit(this);
    edit->setAlignment(Qt::AlignRight);
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    QMargins margins = edit->textMargins();
    margins.setRight(0);
    edit->setTextMargins(margins);
    // The category text is a label, never a highlighted selection.
    connect(edit, &QLineEdit::selectionChanged, edit, [edit] { edit->setSelection(0, 0); });
    // A read-only text is no place to type: a click on it opens the list.
    edit->installEventFilter(this);
    setLineEdit(edit);
}

// The list opens when the click ends: opened on the press, it took the
// release that followed for a click outside itself and closed at once.
bool CategoryComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled box skips this and leaves the event to the base class, so its list stays shut.
    if (watched == lineEdit() && isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            // Only a left button let go inside the field counts as a click; dragging off it before
            // the release cancels the opening.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && lineEdit()->rect().contains(static_cast<QMouseEvent *>(event)->pos()))
                showPopup();
            return true;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CategoryComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list normally sits in a popup window of its own. Were the view part of the box's own
    // window, placing it would move that whole window.
    if (QWidget *popup = view()->window(); popup != window())
        placePopup(popup);
}

void CategoryComboBox::placePopup(QWidget *popup) const
{
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The frame is what the popup needs beside the entries, such as borders and a scroll bar. With
    // a box 120 wide, a widest entry of 200 and a frame of 20, the list becomes 220 wide, or the
    // screen's width if that is less.
    const int frame = popup->width() - view()->viewport()->width();
    const int widest = view()->sizeHintForColumn(0) + frame;
    QRect list(mapToGlobal(QPoint(0, height())),
        QSize(qMin(qMax(width(), widest), screen.width()), popup->height()));
    // The bottom edge goes one pixel above the box, so the list does not cover it.
    if (list.bottom() > screen.bottom())
        list.moveBottom(mapToGlobal(QPoint(0, -1)).y());
    if (list.right() > screen.right())
        list.moveRight(screen.right());
    // Left and top are corrected last and therefore win: a list taller than the room above the box
    // starts at the top of the screen.
    list.moveLeft(qMax(list.left(), screen.left()));
    list.moveTop(qMax(list.top(), screen.top()));
    popup->setGeometry(list);
}

int CategoryComboBox::fill(const RowSource &rows, const QString &selectedName)
{
    // The counter starts at 0 for this call while new entries go to the end, so the result is a
    // valid index only if the box was empty. With 3 old entries, a match in the second new row
    // would give 1, not 4. That is why the reload methods clear the box first.
    int counter = 0;
    int selected = 0;
    rows([&](const QString &name, const QString &code) {
        const int index = count();
        insertItem(index, QIcon(), name, code);
        if (m_alignRight)
            setItemData(index, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        if (name == selectedName)
            selected = counter;
        ++counter;
    });
    return selected;
}

int CategoryComboBox::fillMain(const QString &selectedName)
{
    return fill(
        [](const SiteDB::CategoryCallback &row) {
            SiteDB::instance()->mainCategories(siteKey, row);
        },
        selectedName);
}

int CategoryComboBox::fillSub(const QString &mainCateName, const QString &selectedName)
{
    return fill(
        [&mainCateName](const SiteDB::CategoryCallback &row) {
            SiteDB::instance()->subCategories(siteKey, mainCateName, row);
        },
        selectedName);
}

void CategoryComboBox::reloadMainCategories(const QString &selectedName)
{
    clear();
    setCurrentIndex(fillMain(selectedName));
}

void CategoryComboBox::reloadSubCategories(const QString &mainCateName, const QString &selectedName)
{
    clear();
    setCurrentIndex(fillSub(mainCateName, selectedName));
}

void CategoryComboBox::onCurrentIndexChanged(int index)
{
    const QString name = currentText();
    // The text is empty when the box has been cleared, and a plain box has no item to name;
    // neither is announced.
    if (name.isEmpty() || !m_item)
        return;
    emit fireCategoryChanged(m_item, m_cateType, name, itemData(index, Qt::UserRole).toString());
}

void CategoryComboBox::wheelEvent(QWheelEvent *event)
{
    // Left to the parent, so the wheel over a row's box scrolls the list.
    event->ignore();
}
