/*
 * Checks the widget helpers against what really reaches the screen: it grabs buttons and counts
 * pixels, inspects icon and pixmap sizes, and compares laid-out glyph positions with the font's
 * own metrics. initTestCase prepares what the tests share, namely the resources, the alert style
 * sheet set on the whole application, and a one-colour PNG in a temporary folder. The
 * double-density tests read the application's device pixel ratio and expect either the plain or
 * the doubled picture, so the same code serves runs at scale 1 and at scale 2.
 */
#include "frame/busyindicator.h"
#include "frame/customalertdialog.h"
#include "frame/widgetutilities.h"
#include "resources/paxendoresources.h"

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

namespace {

// Counts exact colour matches only. A picture that was scaled or blended at its edges gives
// another number, so a count equal to its width shows it was drawn unscaled and uncut in that row.
int countInRow(const QImage &image, int y, const QColor &colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, y) == colour;
    return count;
}

// The same count down one column; x must lie inside the image.
int countInColumn(const QImage &image, int x, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

// The two utilities that put something on screen: the one-button alert and
// the picture button.
class tst_WidgetUtilities : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void showAlertWaitsForTheAcknowledgement();
    void setButtonImageShowsOnlyThePicture_data();
    void setButtonImageShowsOnlyThePicture();
    void setButtonImageWithoutImageLeavesAnEmptyIcon();
    void setButtonImageTakesTheDoubleDensityTwin();
    void sharpPixmapTakesTheTwinAtScaleTwo();
    void busyIndicatorTakesTheTwinAtScaleTwo();
    void productTextKeepsTheFontsAdvances_data();
    void productTextKeepsTheFontsAdvances();

private:
    QTemporaryDir m_dir;
    QString m_imagePath;
};

// Everything here must succeed before the tests run, since they rely on the sheet and on
// m_imagePath.
void tst_WidgetUtilities::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Comes before the first ":/" path is opened: the style sheet below and the logo pictures of
    // later tests are read from the resources.
    initPaxendoResources();
    QFile sheet(QStringLiteral(":/qss/stylesheet/alert.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));

    QVERIFY(m_dir.isValid());
    m_imagePath = m_dir.filePath(QStringLiteral("logo.png"));
    // Width and height differ and are both odd, so swapped sides show up and the picture has a
    // single middle pixel. PNG is lossless, so the tests can look for this exact colour again.
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0xA0, 0x34));
    QVERIFY(image.save(m_imagePath));
}

// showAlert blocks in its own event loop until the dialog is closed, so the test has to inspect
// and click the dialog from inside that loop.
void tst_WidgetUtilities::showAlertWaitsForTheAcknowledgement()
{
    const QString text = QStringLiteral("네트워크 통신에 실패 하였습니다.");
    QString shownText;
    // Both flags start with the value that fails the checks below, so the test cannot pass if the
    // timer's code never got as far as reading the dialog.
    bool negativeVisible = true;
    bool fixedSize = false;
    // Queued before showAlert is called; it fires once the dialog's event loop runs. Capturing by
    // reference works because these locals live until after showAlert has returned.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<CustomAlertDialog *>(QApplication::activeModalWidget()));
        auto *dialog = static_cast<CustomAlertDialog *>(QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        shownText = dialog->findChild<QLabel *>(QStringLiteral("alertLabel"))->text();
        negativeVisible
            = dialog->findChild<QPushButton *>(QStringLiteral("negativeButton"))->isVisible();
        // Equal minimum and maximum sizes are how a widget is kept from being resized.
        fixedSize = dialog->minimumSize() == dialog->maximumSize();
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("positiveButton")), Qt::LeftButton);
    });
    showAlert(text);
    QCOMPARE(shownText, text);
    QVERIFY(!negativeVisible);
    QVERIFY(fixedSize);
    // The click must have closed the dialog, not merely let showAlert return.
    QVERIFY(!QApplication::activeModalWidget());
}

// The two rows differ in the compact flag, which adds zero margin and padding to the expected
// sheet.
void tst_WidgetUtilities::setButtonImageShowsOnlyThePicture_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("sheet");

    QTest::newRow("plain")
        << false
        << QStringLiteral("QPushButton {  border: none} QPushButton:checked{background-color: "
                          "transparent;} QPushButton:pressed {background-color: transparent;}");
    QTest::newRow("compact") << true
                             << QStringLiteral(
                                    "QPushButton {  border: none; margin: 0px;padding: 0px;}"
                                    "QPushButton:checked{background-color: transparent;} "
                                    "QPushButton:pressed {background-color: transparent;} ");
}

// The picture is drawn whole at its own size in the middle of the button,
// which keeps no text.
void tst_WidgetUtilities::setButtonImageShowsOnlyThePicture()
{
    QFETCH(bool, compact);
    QFETCH(QString, sheet);

    QWidget window;
    auto *button = new QPushButton(QStringLiteral("로고"), &window);
    setButtonImage(button, m_imagePath, compact);
    QCOMPARE(button->iconSize(), QSize(37, 21));
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->text().isEmpty());
    // simplified() reduces each run of white space to one space, so only the rules themselves are
    // compared, not their spacing.
    QCOMPARE(button->styleSheet().simplified(), sheet.simplified());

    // The button is in no layout, so it has to take its size from its new icon before it is shown
    // and grabbed.
    button->adjustSize();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = button->grab().toImage();
    const QColor picture(0x12, 0xA0, 0x34);
    QCOMPARE(shot.pixelColor(shot.rect().center()), picture);
    // The middle row must hold all 37 picture pixels and the middle column all 21; a cropped or
    // shrunken picture would give fewer.
    QCOMPARE(countInRow(shot, shot.height() / 2, picture), 37);
    QCOMPARE(countInColumn(shot, shot.width() / 2, picture), 21);
}

// A file that cannot be loaded gives a null icon of size 0 x 0, and the button's text is removed
// all the same.
void tst_WidgetUtilities::setButtonImageWithoutImageLeavesAnEmptyIcon()
{
    QPushButton button(QStringLiteral("로고"));
    setButtonImage(&button, m_dir.filePath(QStringLiteral("missing.png")), true);
    QCOMPARE(button.iconSize(), QSize(0, 0));
    QVERIFY(button.icon().isNull());
    QVERIFY(button.text().isEmpty());
}

// Run once more at a scale factor of 2 (tst_widgetutilities_scale2): there the
// icon must hold the "@2x" picture as well, not only the plain one scaled up.
void tst_WidgetUtilities::setButtonImageTakesTheDoubleDensityTwin()
{
    QPushButton button;
    setButtonImage(&button, QStringLiteral(":/images/logo.png"), true);
    QCOMPARE(button.iconSize(), QSize(176, 44));
    const QList<QSize> sizes = button.icon().availableSizes();
    QVERIFY(sizes.contains(QSize(176, 44)));
    // Compares two truth values, so it tests both ways: at scale 2 the 352 x 88 picture must be
    // there, at scale 1 it must not. The limit of 1.5 lies halfway between the two scales.
    QCOMPARE(sizes.contains(QSize(352, 88)), qApp->devicePixelRatio() > 1.5);
}

// The login logo: the plain picture's size on screen, twice its pixels at
// scale 2.
void tst_WidgetUtilities::sharpPixmapTakesTheTwinAtScaleTwo()
{
    const QPixmap logo = sharpPixmap(QStringLiteral(":/images/login_logo.png"));
    const QPixmap plain(QStringLiteral(":/images/login_logo.png"));
    const bool doubled = qApp->devicePixelRatio() > 1.5;
    QCOMPARE(logo.devicePixelRatio(), doubled ? 2.0 : 1.0);
    // A pixmap's size() counts its own pixels. Twice the pixels at a ratio of 2 therefore cover
    // the same area on screen as the plain picture.
    QCOMPARE(logo.size(), doubled ? plain.size() * 2 : plain.size());
}

// The wait animation: the plain picture's 16 x 16 on screen, the twin's
// pixels at scale 2, centred over the widget it covers.
void tst_WidgetUtilities::busyIndicatorTakesTheTwinAtScaleTwo()
{
    QWidget covered;
    covered.resize(300, 200);
    covered.show();
    auto *indicator = new BusyIndicator(&covered);
    QCOMPARE(indicator->size(), QSize(16, 16));
    QCOMPARE(indicator->pictureRatio(), qApp->devicePixelRatio() > 1.5 ? 2.0 : 1.0);
    indicator->start();
    QVERIFY(indicator->isTurning());
    // With 16 pixels centred in 300, the indicator covers x 142 to 157; its centre and that of the
    // covered widget both round down to 149.
    QCOMPARE(indicator->geometry().center(), covered.rect().center());
    // Resizing while the indicator turns shows that it follows the widget it covers and is not
    // placed just once at the start.
    covered.resize(500, 100);
    QCOMPARE(indicator->geometry().center(), covered.rect().center());
    indicator->stop();
    QVERIFY(!indicator->isTurning());
    QVERIFY(indicator->isHidden());
}

void tst_WidgetUtilities::productTextKeepsTheFontsAdvances_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    // Three sizes in three weights give nine rows.
    for (const int size : { 11, 12, 14 }) {
        QTest::addRow("%d px regular", size) << size << int(QFont::Normal);
        QTest::addRow("%d px medium", size) << size << int(QFont::Medium);
        QTest::addRow("%d px bold", size) << size << int(QFont::Bold);
    }
}

// The forms' text in the product's fonts as the application font sets them
// up: every glyph stands where the font's own advances put it, within half a
// pixel, so the letters are evenly spaced. Advances rounded to whole pixels
// drift by a pixel every few syllables.
void tst_WidgetUtilities::productTextKeepsTheFontsAdvances()
{
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    loadProductFonts();
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("WebSubsetFont"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Kerning pairs move letters by design; the advances alone are compared.
    font.setKerning(false);
    // No line width is set, so the whole text stays on a single line and the positions can be
    // compared from start to end.
    QTextLayout layout(
        QStringLiteral("내용을 입력하시면 머리말이 설정됩니다. demo1234 Paxendo"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // One run means that one font supplied every glyph. A character missing from it would come
    // from a fallback font and split the text into more runs.
    QCOMPARE(runs.size(), 1);
    const QGlyphRun &run = runs.first();
    QCOMPARE(run.rawFont().familyName(), QStringLiteral("WebSubsetFont"));

    const QVector<quint32> glyphs = run.glyphIndexes();
    // Design metrics are the advances before any hinting or rounding to whole pixels.
    const QVector<QPointF> advances
        = run.rawFont().advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    const QVector<QPointF> positions = run.positions();
    // Starts at the first glyph's own position, so only the distances between glyphs count.
    qreal expected = positions.first().x();
    for (int i = 0; i < glyphs.size(); ++i) {
        QVERIFY2(qAbs(positions.at(i).x() - expected) <= 0.5,
            qPrintable(QStringLiteral("glyph %1 at %2, the font puts it at %3")
                           .arg(i)
                           .arg(positions.at(i).x())
                           .arg(expected)));
        // The sum is never reset to the real position, so small errors add up. If an advance of
        // 10.4 were rounded to 10, the second glyph would be off by 0.4 and still pass, the third
        // by 0.8 and fail.
        expected += advances.at(i).x();
    }
}

QTEST_MAIN(tst_WidgetUtilities)
#include "tst_widgetutilities.moc"
