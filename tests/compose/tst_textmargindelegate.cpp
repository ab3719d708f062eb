/*
 * Measures where the delegate paints text by rendering one item into an image and finding the
 * outermost dark columns. Each row paints the same item twice, with zero margins and with the
 * margins under test, and compares the two positions. Padding from the style is in both images and
 * cancels out.
 */
#include "compose/textmargindelegate.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

namespace {

// The left-most and right-most columns holding a dark pixel.
QPair<int, int> inkColumns(const QImage &image)
{
    // The start values are those of an image without ink: for a width of 200 the result is 200 and
    // -1.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return qMakePair(left, right);
}

} // namespace

// The delegate moves an item's text in by its margins.
class tst_TextMarginDelegate : public QObject {
    Q_OBJECT

private slots:
    void textMovesInByTheMargins_data();
    void textMovesInByTheMargins();

private:
    QPair<int, int> paintedInk(QStyledItemDelegate &delegate, Qt::Alignment alignment);
};

QPair<int, int> tst_TextMarginDelegate::paintedInk(
    QStyledItemDelegate &delegate, Qt::Alignment alignment)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Drama"));
    item->setData(int(alignment), Qt::TextAlignmentRole);
    model.appendRow(item);
    QListView view;
    view.setModel(&model);

    QImage image(200, 26, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Filled in by hand because no view is shown. Black text on white keeps the ink clearly on
    // either side of the grey limit of 128.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled;
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::Base, Qt::white);
    delegate.paint(&painter, option, model.index(0, 0));
    // Painting has to be finished before the pixels are read.
    painter.end();
    return inkColumns(image);
}

void tst_TextMarginDelegate::textMovesInByTheMargins_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("alignment");
    // A right margin of 20 should move the last dark column 20 pixels to the left.
    QTest::newRow("row combos, right-aligned") << 0 << 20 << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("set-up view, left-aligned") << 15 << 0 << int(Qt::AlignLeft | Qt::AlignVCenter);
}

void tst_TextMarginDelegate::textMovesInByTheMargins()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, alignment);
    TextMarginDelegate plain(0, 0);
    TextMarginDelegate margins(left, right);

    const QPair<int, int> without = paintedInk(plain, Qt::Alignment(alignment));
    const QPair<int, int> with = paintedInk(margins, Qt::Alignment(alignment));

    // Makes sure something was painted, since two blank images would only show a shift of 0.
    QVERIFY(without.second >= 0);
    // Only the edge the text is aligned to is compared, as that is the one its margin moves.
    if (alignment & Qt::AlignRight)
        QCOMPARE(without.second - with.second, right);
    else
        QCOMPARE(with.first - without.first, left);
}

QTEST_MAIN(tst_TextMarginDelegate)
#include "tst_textmargindelegate.moc"
