/*
 * Checks the colour and weight picker by clicking its buttons and calling its setters, then
 * comparing three things: the emitted signals, the getters and the style sheets of the buttons.
 * Each test and each data row gets a new picker that is already on screen, so no choice carries
 * over. Style sheets are compared as exact strings, so a change of a space in the picker's styling
 * has to be made here as well. The tests keep apart two rules: weight buttons signal only a
 * change, while colour buttons and both setters signal each call.
 */
#include "editor/titlecolorpicker.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QPushButton *buttonOf(const TitleColorPicker &picker, const QString &name)
{
    return picker.findChild<QPushButton *>(name);
}

// Indexes count from 0 and object names from 1: index 0, which stands for no colour, is
// title_color_btn1 and index 5 is title_color_btn6.
QPushButton *colorButton(const TitleColorPicker &picker, int index)
{
    return buttonOf(picker, QStringLiteral("title_color_btn%1").arg(index + 1));
}

// Which colour buttons carry the selection frame.
QList<int> framedButtons(const TitleColorPicker &picker)
{
    QList<int> framed;
    for (int i = 0; i < 6; ++i) {
        // A sheet that is neither the framed nor the plain one is reported as -1. No expected list
        // contains -1, so an unknown style fails the comparison and is not passed over as
        // unframed.
        const QString sheet = colorButton(picker, i)->styleSheet();
        if (sheet == QLatin1String("border: 2px solid #272C36;"))
            framed << i;
        else if (sheet != QLatin1String("border: none;"))
            framed << -1;
    }
    return framed;
}

// Takes the first argument of each recorded signal in the order of emission, so comparing the list
// checks number, order and values together.
QList<int> intArguments(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values << call.at(0).toInt();
    return values;
}

} // namespace

// The title item picker: its colour and weight choice and the signals that
// tell the editor to restyle the title.
class tst_TitleColorPicker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithoutColourAndNormal();
    void weightButtonsEmitOnlyOnAChange_data();
    void weightButtonsEmitOnlyOnAChange();
    void colourButtonEmitsAtEveryClick_data();
    void colourButtonEmitsAtEveryClick();
    void indexOutsideTheItemsSelectsNoneButEmitsIt_data();
    void indexOutsideTheItemsSelectsNoneButEmitsIt();
    void setBoldStylesTheWeightCells_data();
    void setBoldStylesTheWeightCells();

private:
    TitleColorPicker *m_picker = nullptr;
};

void tst_TitleColorPicker::init()
{
    m_picker = new TitleColorPicker;
    m_picker->show();
    // The tests send real mouse events to the buttons, so the window must be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(m_picker));
}

void tst_TitleColorPicker::cleanup()
{
    delete m_picker;
    // init() sets the pointer again before the next test; until then it must not point to the
    // deleted picker.
    m_picker = nullptr;
}

void tst_TitleColorPicker::startsWithoutColourAndNormal()
{
    QCOMPARE(m_picker->colorIndex(), 0);
    QCOMPARE(m_picker->colorName(), QString());
    QVERIFY(!m_picker->isBold());
    // Having no colour is a selection too: button 0 carries the frame from the start and the
    // current cell shows its picture in place of a background colour.
    QCOMPARE(framedButtons(*m_picker), QList<int>({ 0 }));
    QCOMPARE(buttonOf(*m_picker, QStringLiteral("title_current_weight"))->text(),
        QStringLiteral("보통"));
    QCOMPARE(buttonOf(*m_picker, QStringLiteral("title_color_current"))->styleSheet(),
        QStringLiteral("image: url(:/images/btn_item_colorNone.png);  background: none;"));
}

void tst_TitleColorPicker::weightButtonsEmitOnlyOnAChange_data()
{
    QTest::addColumn<QStringList>("clicks");
    // The signal arguments expected for the clicks, in order. From normal, the clicks bold,
    // normal, normal give true and false, and the third changes nothing and stays silent.
    QTest::addColumn<QList<bool>>("emitted");
    QTest::addColumn<bool>("bold");
    const QString bold = QStringLiteral("title_bold_btn");
    const QString normal = QStringLiteral("title_normal_btn");
    QTest::newRow("bold twice") << QStringList { bold, bold } << QList<bool> { true } << true;
    QTest::newRow("normal while normal") << QStringList { normal } << QList<bool>() << false;
    QTest::newRow("bold, normal, normal")
        << QStringList { bold, normal, normal } << QList<bool> { true, false } << false;
}

void tst_TitleColorPicker::weightButtonsEmitOnlyOnAChange()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<bool>, emitted);
    QFETCH(bool, bold);
    QSignalSpy weight(m_picker, &TitleColorPicker::onIsBoldChanged);
    QSignalSpy colour(m_picker, &TitleColorPicker::onColorChanged);

    for (const QString &name : clicks)
        QTest::mouseClick(buttonOf(*m_picker, name), Qt::LeftButton);

    QList<bool> told;
    for (const QList<QVariant> &call : weight)
        told << call.at(0).toBool();
    QCOMPARE(told, emitted);
    QCOMPARE(m_picker->isBold(), bold);
    // A change of weight must not be announced as a change of colour as well.
    QCOMPARE(colour.count(), 0);
}

void tst_TitleColorPicker::colourButtonEmitsAtEveryClick_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("orange") << 1 << "#F08942";
    QTest::newRow("rose") << 2 << "#DB676F";
    QTest::newRow("blue") << 3 << "#3D85B2";
    QTest::newRow("green") << 4 << "#3A8A56";
    QTest::newRow("slate blue") << 5 << "#426984";
}

void tst_TitleColorPicker::colourButtonEmitsAtEveryClick()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    QSignalSpy colour(m_picker, &TitleColorPicker::onColorChanged);

    // Two clicks on the same button: the second must signal again and must leave the colour
    // selected, not toggle it off.
    QTest::mouseClick(colorButton(*m_picker, index), Qt::LeftButton);
    QTest::mouseClick(colorButton(*m_picker, index), Qt::LeftButton);

    QCOMPARE(intArguments(colour), QList<int>({ index, index }));
    QCOMPARE(m_picker->colorIndex(), index);
    QCOMPARE(m_picker->colorName(), value);
    QCOMPARE(framedButtons(*m_picker), QList<int>({ index }));
    // Index 0 has no colour value, so the current cell shows a picture; the others drop the
    // picture and use the value as background.
    const QString current = index == 0
        ? QStringLiteral("image: url(:/images/btn_item_colorNone.png);  background: none;")
        : QStringLiteral("image: none;  background: %1;").arg(value);
    QCOMPARE(buttonOf(*m_picker, QStringLiteral("title_color_current"))->styleSheet(), current);
}

void tst_TitleColorPicker::indexOutsideTheItemsSelectsNoneButEmitsIt_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("the weight button index 7") << 7;
    QTest::newRow("6") << 6;
    QTest::newRow("negative") << -1;
}

void tst_TitleColorPicker::indexOutsideTheItemsSelectsNoneButEmitsIt()
{
    QFETCH(int, index);
    // Starts from a real colour and before the spy exists. The fall back to 0 is then visible as a
    // change, and the signal for 3 is not among those counted.
    m_picker->setColorIndex(3);
    QSignalSpy colour(m_picker, &TitleColorPicker::onColorChanged);

    m_picker->setColorIndex(index);

    // The signal carries the index as it was passed, for example 7, while colorIndex() reports 0
    // afterwards. A receiver therefore cannot take the argument for the stored choice.
    QCOMPARE(intArguments(colour), QList<int>({ index }));
    QCOMPARE(m_picker->colorIndex(), 0);
    QCOMPARE(m_picker->colorName(), QString());
    QCOMPARE(framedButtons(*m_picker), QList<int>({ 0 }));
}

void tst_TitleColorPicker::setBoldStylesTheWeightCells_data()
{
    QTest::addColumn<bool>("bold");
    // The chosen weight's button has the dark border and the other the light one, so the two
    // values swap between the rows.
    QTest::addColumn<QString>("boldBorder");
    QTest::addColumn<QString>("normalBorder");
    QTest::addColumn<QString>("weightStyle");
    QTest::addColumn<QString>("weightText");
    QTest::newRow("bold") << true << "border: 1px solid #272C36;"
                          << "border: 1px solid #D9D9DB;"
                          << "font-weight: bold;"
                          << "굵게";
    QTest::newRow("normal") << false << "border: 1px solid #D9D9DB;"
                            << "border: 1px solid #272C36;"
                            << "font-weight: normal;"
                            << "보통";
}

void tst_TitleColorPicker::setBoldStylesTheWeightCells()
{
    QFETCH(bool, bold);
    QFETCH(QString, boldBorder);
    QFETCH(QString, normalBorder);
    QFETCH(QString, weightStyle);
    QFETCH(QString, weightText);
    // Puts the picker into the opposite state first, so that the styles below must come from the
    // calls under test. The spy is created afterwards and does not count this call.
    m_picker->setBold(!bold);
    QSignalSpy weight(m_picker, &TitleColorPicker::onIsBoldChanged);

    // setBold itself tells every call, a repeated one too.
    m_picker->setBold(bold);
    m_picker->setBold(bold);

    QCOMPARE(weight.count(), 2);
    QCOMPARE(weight.at(1).at(0).toBool(), bold);
    QCOMPARE(buttonOf(*m_picker, QStringLiteral("title_bold_btn"))->styleSheet(), boldBorder);
    QCOMPARE(buttonOf(*m_picker, QStringLiteral("title_normal_btn"))->styleSheet(), normalBorder);
    QPushButton *current = buttonOf(*m_picker, QStringLiteral("title_current_weight"));
    QCOMPARE(current->styleSheet(), weightStyle);
    QCOMPARE(current->text(), weightText);
}

// Supplies a main() with a QApplication, which is enough here because the picker needs neither a
// web engine nor the simulated site.
QTEST_MAIN(tst_TitleColorPicker)
#include "tst_titlecolorpicker.moc"
