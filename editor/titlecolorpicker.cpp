/*
 * Builds the title style picker and keeps its buttons in step with the stored choice. A click on a
 * mapped button runs through the signal mapper to onTitleStyleClicked(), which passes the number
 * to setColorIndex() or turns it into a call of setBold(); these restyle the buttons, store the
 * value and emit. The constructor must build the form before it calls the setters, since they
 * reach into the buttons. The signals of those first calls go out before a caller can connect, so
 * a listener has to read the starting state itself.
 */
#include "editor/titlecolorpicker.h"

#include "base/utilities.h"
#include "frame/widgetutilities.h"
#include "resources/paxendoresources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

// Colour buttons use their index, 0 to 5, as mapper number, so the weight numbers follow at 6 and
// 7. A seventh colour would take 6 and collide with bold unless both move up.
const int colorItemCount = 6;
const int boldMapping = 6;
const int normalMapping = 7;
const QString unselectedColour = QStringLiteral("border: none;");

QLabel *newCentredLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    QLabel *label = newLabel(objectName, text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame *newFrame(const QString &objectName, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // Callers add their buttons through frame->layout(), so the frame has to leave here with its
    // layout set.
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    row->setAlignment(Qt::AlignCenter);
    return frame;
}

// A caption over its frame, the two halves of one cell of the picker.
QWidget *newColumn(QLabel *caption, QFrame *frame, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Both arrive as children of the caller's widget and move under column, which deletes them
    // from then on.
    caption->setParent(column);
    frame->setParent(column);
    box->addWidget(caption, 1);
    box->addWidget(frame, 1);
    return column;
}

} // namespace

TitleColorPicker::TitleColorPicker(QWidget *parent)
    : QFrame(parent)
    , m_mapper(new QSignalMapper(this))
{
    buildForm();
    connect(m_mapper, &QSignalMapper::mappedInt, this, &TitleColorPicker::onTitleStyleClicked);
    setColorIndex(0);
    setBold(false);
}

QString TitleColorPicker::colorLabelOf(int index)
{
    // Same order as the values in colorNameOf(): index 2 is "빨간색" here and "#DB676F" there. A
    // change to one list needs the same change in the other.
    static const char *const labels[colorItemCount]
        = { "색 없음", "주황색", "빨간색", "파란색", "초록색", "남색" };
    if (index < 0 || index >= colorItemCount)
        return QString();
    return QStringLiteral("제목 색: ") + QString::fromUtf8(labels[index]);
}

QString TitleColorPicker::colorNameOf(int index)
{
    static const char *const values[colorItemCount]
        = { "", "#F08942", "#DB676F", "#3D85B2", "#3A8A56", "#426984" };
    if (index < 0 || index >= colorItemCount)
        return QString();
    return QLatin1String(values[index]);
}

QString TitleColorPicker::colorName() const
{
    return colorNameOf(m_colorIndex);
}

void TitleColorPicker::buildForm()
{
    initPaxendoResources();
    QString sheet;
    appendStyleSheet(sheet, QStringLiteral(":/qss/stylesheet/titlecolorpicker.qss"));
    setStyleSheet(sheet);
    // Its columns need about 370 px; 430 lets it sit beside its label on the
    // set-up page from the window's least width of 1600 px up.
    setMinimumWidth(430);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretches 2, 5, 2 and 4 share out the width: 650 px gives 100, 250, 100 and 200, unless
    // a column's minimum asks for more.
    row->addWidget(
        newCentredLabel(QStringLiteral("labelColorItemHeader"), tr("컬러아이템"), this), 2);
    row->addWidget(buildColorColumns(), 5);
    row->addWidget(newCentredLabel(QStringLiteral("labelBoldItemHeader"), tr("볼드"), this), 2);
    row->addWidget(buildWeightColumns(), 4);
}

QWidget *TitleColorPicker::buildColorColumns()
{
    auto *cells = new QWidget(this);
    auto *row = new QHBoxLayout(cells);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QFrame *select = newFrame(QStringLiteral("frameColorItemSelect"), cells);
    // Six buttons of 16 px, five gaps of 6 and two margins of 6 take 138 px.
    select->setMinimumWidth(140);
    for (int i = 0; i < colorItemCount; ++i) {
        QPushButton *button
            = addMappedButton(select, QStringLiteral("title_color_btn%1").arg(i + 1), QString(), i);
        // Replaces the 32 by 20 size that addMappedButton() gives, which suits the weight buttons
        // with their text.
        button->setFixedSize(16, 16);
        button->setStyleSheet(unselectedColour);
        // The button has no text, so this name is what tells the colours apart for a screen
        // reader.
        button->setAccessibleName(colorLabelOf(i));
        // Appended in index order, because setColorIndex() uses the colour index as the position
        // in this list.
        m_colorButtons.append(button);
    }
    row->addWidget(
        newColumn(newCentredLabel(QStringLiteral("labelColorItemSelect"), tr("선택 사항"), cells),
            select, cells),
        3);

    QFrame *current = newFrame(QStringLiteral("frameCurrentColorItem"), cells);
    m_currentColor = new QPushButton(current);
    m_currentColor->setObjectName(QStringLiteral("title_color_current"));
    m_currentColor->setFixedSize(16, 16);
    // Only displays the choice: it is not mapped, so a click changes nothing, and Tab passes it
    // by.
    m_currentColor->setFocusPolicy(Qt::NoFocus);
    current->layout()->addWidget(m_currentColor);
    row->addWidget(
        newColumn(newCentredLabel(QStringLiteral("labelCurrentColorItem"), tr("선택"), cells),
            current, cells),
        1);
    return cells;
}

QWidget *TitleColorPicker::buildWeightColumns()
{
    auto *cells = new QWidget(this);
    auto *row = new QHBoxLayout(cells);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QFrame *select = newFrame(QStringLiteral("frameBoldItemSelect"), cells);
    // Two buttons of 32 px, one gap and two margins of 6 take 82 px.
    select->setMinimumWidth(100);
    m_boldButton
        = addMappedButton(select, QStringLiteral("title_bold_btn"), tr("굵게"), boldMapping);
    m_normalButton
        = addMappedButton(select, QStringLiteral("title_normal_btn"), tr("보통"), normalMapping);
    row->addWidget(
        newColumn(newCentredLabel(QStringLiteral("labelBoldItemSelect"), tr("선택 사항"), cells),
            select, cells),
        2);

    QFrame *current = newFrame(QStringLiteral("frameCurrentWeight"), cells);
    m_currentWeight = new QPushButton(current);
    m_currentWeight->setObjectName(QStringLiteral("title_current_weight"));
    m_currentWeight->setFixedSize(32, 20);
    m_currentWeight->setFocusPolicy(Qt::NoFocus);
    current->layout()->addWidget(m_currentWeight);
    row->addWidget(
        newColumn(newCentredLabel(QStringLiteral("labelCurrentWeight"), tr("선택"), cells), current,
            cells),
        1);
    return cells;
}

QPushButton *TitleColorPicker::addMappedButton(
    QWidget *frame, const QString &objectName, const QString &text, int mapping)
{
    auto *button = new QPushButton(text, frame);
    button->setObjectName(objectName);
    button->setFixedSize(32, 20);
    button->setCursor(Qt::PointingHandCursor);
    frame->layout()->addWidget(button);
    // The overload without arguments finds the number by the sending button, so the button must
    // also be given to setMapping().
    connect(button, &QPushButton::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(button, mapping);
    return button;
}

void TitleColorPicker::onTitleStyleClicked(int index)
{
    // A click on the weight already set is dropped here, because setBold() emits even when the
    // value stays the same.
    if (index == boldMapping) {
        if (!m_isBold)
            setBold(true);
    } else if (index == normalMapping) {
        if (m_isBold)
            setBold(false);
    } else {
        // Always, so a second click on the current colour tells the listeners again.
        setColorIndex(index);
    }
}

void TitleColorPicker::setColorIndex(int index)
{
    // Whatever lies outside 1 to 5 is stored as 0, no colour: 5 stays 5, while 6 and -1 become 0.
    // The stored index therefore fits the button list.
    const int stored = index >= 1 && index < colorItemCount ? index : 0;
    // A style sheet costs a restyle of its button: only the two buttons
    // whose look changes get a new one.
    if (stored != m_colorIndex) {
        // Negative only on the first call, when no button is marked yet. That start value also
        // makes the constructor's 0 count as a change, so the first choice gets drawn.
        if (m_colorIndex >= 0)
            m_colorButtons.at(m_colorIndex)->setStyleSheet(unselectedColour);
        m_colorButtons.at(stored)->setStyleSheet(QStringLiteral("border: 2px solid #272C36;"));
        // Index 0 has an empty colour value, so it shows a picture instead; the other branch has
        // to clear that picture again.
        if (stored == 0)
            m_currentColor->setStyleSheet(
                QStringLiteral("image: url(:/images/btn_item_colorNone.png);  background: none;"));
        else
            m_currentColor->setStyleSheet(
                QStringLiteral("image: none;  background: %1;").arg(colorNameOf(stored)));
        // Stored last, since the old index is needed above to find the button that loses its
        // border.
        m_colorIndex = stored;
    }
    emit onColorChanged(index);
}

void TitleColorPicker::setBold(bool bold)
{
    // m_isBold starts as false, so the constructor's setBold(false) would look like no change and
    // leave the buttons unstyled; m_weightShown forces that first pass.
    if (!m_weightShown || bold != m_isBold) {
        const QString selected = QStringLiteral("border: 1px solid #272C36;");
        const QString unselected = QStringLiteral("border: 1px solid #D9D9DB;");
        m_boldButton->setStyleSheet(bold ? selected : unselected);
        m_normalButton->setStyleSheet(bold ? unselected : selected);
        m_currentWeight->setStyleSheet(
            bold ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;"));
        m_currentWeight->setText(bold ? tr("굵게") : tr("보통"));
        m_weightShown = true;
    }
    m_isBold = bold;
    emit onIsBoldChanged(bold);
}
