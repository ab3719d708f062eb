/*
 * Draws each cell from hidden template widgets and turns mouse and key input into model changes.
 * Painting and hit testing share the same rectangle helpers, so a click lands on the box where it
 * was drawn. Check boxes are toggled straight in the model; a category cell gets a real combo box
 * through openCategoryBox, and the view then drives createEditor, setEditorData and setModelData.
 * A choice in that box is committed at once, without waiting for the box to close.
 */
#include "compose/contentrowdelegate.h"

#include "compose/contentlistmodel.h"
#include "compose/contenttitleview.h"
#include "compose/textmargindelegate.h"
#include "data/entrydata.h"
#include "editor/categorycombobox.h"
#include "editor/customcheckbox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItem>
#include <QStyleOptionComboBox>

namespace {

// A line edit keeps this much room between its edges and its text, and
// right-aligned text leaves room for the cursor besides.
constexpr int lineEditMargin = 2;
constexpr int cursorRoom = 2;

bool isCategoryColumn(int column)
{
    return column == ContentListModel::MainCategoryColumn
        || column == ContentListModel::SubCategoryColumn;
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select;
}

} // namespace

ContentRowDelegate::ContentRowDelegate(QAbstractItemView *view)
    : RowFormDelegate(view)
    , m_titleForm(new ContentTitleView(view))
    , m_categoryForm(new CategoryComboBox(nullptr, MainCategory, QString(), QString()))
    , m_adultForm(new CustomCheckBox(nullptr, view))
{
    // Hidden children of the list: the style sheet reaches them as it
    // reached the widgets of every row.
    m_categoryForm->setParent(view);
    // An explicit hide keeps the templates hidden when the list itself is shown; child widgets
    // would otherwise appear along with their parent.
    for (QWidget *form : { static_cast<QWidget *>(m_titleForm),
             static_cast<QWidget *>(m_categoryForm), static_cast<QWidget *>(m_adultForm) })
        form->hide();
}

void ContentRowDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintBackground(painter, option, index);
    const QRect place = widgetRect(option.rect);
    // The row looks as enabled as its list, whatever the hidden forms are.
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    switch (index.column()) {
    case ContentListModel::TitleColumn:
        paintCheckBox(painter, m_titleForm->checkBox(),
            checkBoxRect(place, ContentListModel::TitleColumn), index, enabled);
        paintLabelText(
            painter, m_titleForm->label(), titleRect(place), index.data().toString(), enabled);
        break;
    case ContentListModel::MainCategoryColumn:
    case ContentListModel::SubCategoryColumn:
        paintCategory(painter, place, index, enabled);
        break;
    case ContentListModel::AdultColumn:
        // A locked adult box is drawn disabled but still ticked, since the tick comes from the
        // model's check state and not from this flag.
        paintCheckBox(painter, m_adultForm->checkBox(),
            checkBoxRect(place, ContentListModel::AdultColumn), index,
            enabled && !index.data(ContentListModel::AdultLockedRole).toBool());
        break;
    default:
        break;
    }
    // A box reached by the keyboard (the row's title cell is where the
    // keyboard starts) is ringed while the list has the focus: the sheet
    // draws no focus frame.
    if (option.state.testFlag(QStyle::State_HasFocus)
        && index.column() != ContentListModel::TitleColumn) {
        // A category cell is ringed around the whole box, an adult cell two pixels outside its
        // check box. The ring is shrunk by one when drawn because a one-pixel pen reaches one past
        // the rectangle's width and height: a 16 pixel box gets a 20 pixel ring, not 21.
        const QRect ring = isCategoryColumn(index.column())
            ? place
            : checkBoxRect(place, index.column()).adjusted(-2, -2, 2, 2);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRect(ring.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

// As the check box paints itself.
void ContentRowDelegate::paintCheckBox(QPainter *painter, const QWidget *box, const QRect &rect,
    const QModelIndex &index, bool enabled) const
{
    QStyleOptionButton face;
    // Takes palette, font and state from the template. The rectangle and the state bits that
    // belong to the cell are then replaced, as the template's own focus, hover and enabled state
    // say nothing about this row.
    face.initFrom(box);
    face.rect = rect;
    face.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    face.state.setFlag(QStyle::State_Enabled, enabled);
    face.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                        : QStyle::State_Off;
    // Passing the template widget along lets the style apply the style sheet rules that match it.
    box->style()->drawControl(QStyle::CE_CheckBox, &face, painter, box);
}

// The box as it paints itself, and its text as its read-only line edit shows
// it: right-aligned, cut at the left when it is too long.
void ContentRowDelegate::paintCategory(
    QPainter *painter, const QRect &place, const QModelIndex &index, bool enabled) const
{
    if (view()->indexWidget(index))
        return; // the open box shows itself
    // Qt polishes a widget when it is first shown, and this one never is. Without this call the
    // font and colours from the style sheet could be missing from what is read below.
    m_categoryForm->ensurePolished();
    QStyleOptionComboBox face;
    face.initFrom(m_categoryForm);
    face.rect = place;
    face.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    face.state.setFlag(QStyle::State_Enabled, enabled);
    // Makes the style draw the box as an editable one, with a field for a line edit. It draws no
    // text there, so the text is painted separately below.
    face.editable = true;
    face.frame = m_categoryForm->hasFrame();
    face.currentText = index.data().toString();
    face.subControls = QStyle::SC_All;
    const QStyle *style = m_categoryForm->style();
    style->drawComplexControl(QStyle::CC_ComboBox, &face, painter, m_categoryForm);

    const QLineEdit *edit = m_categoryForm->lineEdit();
    // The text area is the style's edit field less 2 pixels on the left and 2 + 2 on the right: a
    // field 100 wide leaves 94 for text.
    const QRect field = style
                            ->subControlRect(QStyle::CC_ComboBox, &face,
                                QStyle::SC_ComboBoxEditField, m_categoryForm)
                            .adjusted(lineEditMargin, 0, -lineEditMargin - cursorRoom, 0);
    painter->save();
    // Right-aligned text that is too long runs out over the left edge, and the clip cuts its
    // beginning there. Intersecting keeps whatever clip the painter already had.
    painter->setClipRect(field, Qt::IntersectClip);
    painter->setFont(edit->font());
    painter->setPen(
        edit->palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter->drawText(
        field, int(Qt::AlignRight | Qt::AlignVCenter) | Qt::TextSingleLine, face.currentText);
    painter->restore();
}

QRect ContentRowDelegate::checkBoxRect(const QRect &place, int column) const
{
    QWidget *form = nullptr;
    const QWidget *box = nullptr;
    if (column == ContentListModel::TitleColumn) {
        form = m_titleForm;
        box = m_titleForm->checkBox();
    } else if (column == ContentListModel::AdultColumn) {
        form = m_adultForm;
        box = m_adultForm->checkBox();
    } else {
        return QRect();
    }
    // The template is laid out at the cell's size first, since its box geometry would otherwise be
    // that of the last cell measured. The result is then moved into the cell: a box at (4, 3) in a
    // place starting at (100, 60) lies at (104, 63).
    layOut(form, place.size());
    return box->geometry().translated(place.topLeft());
}

QRect ContentRowDelegate::titleRect(const QRect &place) const
{
    layOut(m_titleForm, place.size());
    return m_titleForm->label()->geometry().translated(place.topLeft());
}

// Builds the real combo box for a category cell. The record comes from the row's title cell, the
// only column that answers EntryDataRole; without a record, or for another column, there is no
// editor.
QWidget *ContentRowDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    const QSharedPointer<CONTENT_DATA> content = contentFromVariant(
        index.siblingAtColumn(ContentListModel::TitleColumn).data(EntryDataRole));
    if (!content || !isCategoryColumn(index.column()))
        return nullptr;
    const bool main = index.column() == ContentListModel::MainCategoryColumn;
    auto *box = new CategoryComboBox(content->item, main ? MainCategory : SubCategory,
        content->mainCateName, main ? QString() : content->subCateName);
    box->setParent(parent);
    box->view()->setItemDelegate(new TextMarginDelegate(0, 20, box));
    // The method is const by Qt's interface, but emitting commitData and remembering the open box
    // both need a mutable delegate.
    auto *self = const_cast<ContentRowDelegate *>(this);
    // Each choice goes to the model as it is made, so the row's other cells follow while the box
    // is still open.
    connect(box, &CategoryComboBox::fireCategoryChanged, self,
        [self, box] { emit self->commitData(box); });
    self->m_openBox = box;
    return box;
}

void ContentRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<CategoryComboBox *>(editor);
    const QString name = index.data(Qt::EditRole).toString();
    // The view calls this again when the cell's data changes, including after the box's own
    // commit. A box that already shows the name is left alone.
    if (!box || box->currentText() == name)
        return;
    // What the model holds already: no change to tell it.
    const QSignalBlocker quiet(box);
    if (box->cateType() == MainCategory)
        box->setCurrentIndex(box->findText(name));
    else
        box->reloadSubCategories(
            index.siblingAtColumn(ContentListModel::MainCategoryColumn).data().toString(), name);
}

void ContentRowDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Only the name is passed on; the model finds the code and may refuse the name.
    if (auto *box = qobject_cast<CategoryComboBox *>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
}

// Uses the same rectangle as the painted box, so the real one opens exactly over it.
void ContentRowDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    editor->setGeometry(widgetRect(option.rect));
}

bool ContentRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int column = index.column();
    // For a category cell the whole box counts, for the others only the check box itself; a click
    // on the title text beside it is left to the view.
    const auto onBox = [&](const QPoint &pos) {
        const QRect place = widgetRect(option.rect);
        return isCategoryColumn(column) ? place.contains(pos)
                                        : checkBoxRect(place, column).contains(pos);
    };
    switch (event->type()) {
    // Qt sends the second press of a quick pair as a double click. Handling it like a press lets
    // two fast clicks toggle twice.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on a box is the box's: the row does not become current.
        if (!onBox(static_cast<QMouseEvent *>(event)->pos()))
            return false;
        // Kept as a persistent index, so it follows its row if rows are added or removed before
        // the release.
        m_pressed = index;
        return true;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool clicked
            = mouse->button() == Qt::LeftButton && m_pressed == index && onBox(mouse->pos());
        // Cleared after any release, even one that missed, so a later release cannot complete an
        // old press.
        m_pressed = QPersistentModelIndex();
        if (!clicked)
            return false;
        if (isCategoryColumn(column))
            openCategoryBox(index);
        else
            toggle(model, index);
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // F2 opens a category box but does nothing on check box cells, where only the activation
        // keys toggle.
        if (isCategoryColumn(column) && (isActivationKey(key) || key == Qt::Key_F2)) {
            openCategoryBox(index);
            return true;
        }
        return isActivationKey(key) && toggle(model, index);
    }
    default:
        return false;
    }
}

bool ContentRowDelegate::toggle(QAbstractItemModel *model, const QModelIndex &index) const
{
    // Refuses a locked adult box, and the key press is then reported as not handled.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// One box at a time: one still open for another cell (its focus never left
// it) gives its choice and goes first.
void ContentRowDelegate::openCategoryBox(const QModelIndex &index)
{
    // A closed box can stay alive, hidden, until its deferred deletion, so the pointer alone does
    // not prove that it is open.
    if (m_openBox && m_openBox->isVisible() && view()->indexWidget(index) != m_openBox) {
        // The commit must come first: once the editor is closed, the view no longer knows which
        // cell its text belongs to.
        emit commitData(m_openBox);
        emit closeEditor(m_openBox);
    }
    view()->edit(index);
    // The view may have opened no editor, for instance when createEditor returned null; the cast
    // then gives null and no list is shown.
    if (auto *box = qobject_cast<CategoryComboBox *>(view()->indexWidget(index)))
        box->showPopup();
}
