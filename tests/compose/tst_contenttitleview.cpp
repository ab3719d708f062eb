/*
 * Compares the title that ContentTitleView keeps with the text its inner label shows, and its
 * selection state with the inner check box. Both child widgets are found by object name, so
 * renaming them breaks these tests. What the label shows depends on its real width, so the label
 * tests show the view and wait for it to be exposed before they read the text.
 */
#include "compose/contenttitleview.h"

#include <QCheckBox>
#include <QLabel>
#include <QStandardItem>
#include <QTest>

// The title cell of a content row: the full title is kept, the label shows
// what fits, cut with three full stops.
class tst_ContentTitleView : public QObject {
    Q_OBJECT

private slots:
    void labelShowsWhatFits_data();
    void labelShowsWhatFits();
    void titleSetBeforeLayoutIsCutOnResize();
    void checkBoxIsTheSelection();

private:
    static QLabel *labelOf(ContentTitleView &view)
    {
        return view.findChild<QLabel *>(QStringLiteral("contentTitleLabel"));
    }
};

void tst_ContentTitleView::labelShowsWhatFits_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << QStringLiteral("영화 제목") << false;
    QTest::newRow("long") << QStringLiteral("아주 긴 제목 ").repeated(30) << true;
}

void tst_ContentTitleView::labelShowsWhatFits()
{
    QFETCH(QString, title);
    QFETCH(bool, cut);
    QStandardItem item;
    ContentTitleView view(&item);
    view.resize(300, 26);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.setTitle(title);

    const QString shown = labelOf(view)->text();
    QCOMPARE(view.title(), title);
    // U+2026 is the one-character ellipsis that QFontMetrics::elidedText() puts in; the label must
    // use three separate full stops instead.
    QVERIFY(!shown.contains(QChar(0x2026)));
    QCOMPARE(shown.endsWith(QLatin1String("...")), cut);
    QCOMPARE(shown == title, !cut);
    // Without its three stops, the shown text must be an unchanged beginning of the title.
    if (cut)
        QVERIFY(title.startsWith(shown.chopped(3)));
}

void tst_ContentTitleView::titleSetBeforeLayoutIsCutOnResize()
{
    QStandardItem item;
    ContentTitleView view(&item);
    const QString title = QStringLiteral("제목이 아주 깁니다 ").repeated(40);
    // The label has no final width yet, so the cut has to be worked out again when the view is
    // resized.
    view.setTitle(title);

    view.resize(250, 26);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QLabel *label = labelOf(view);
    QTRY_VERIFY(label->text().endsWith(QLatin1String("...")));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());

    const QString narrow = label->text();
    view.resize(2000, 26);
    // The title may still be too long for 2000 pixels, so the test asks only for more text than
    // before, not for all of it.
    QTRY_VERIFY(label->text().size() > narrow.size());
    QVERIFY(label->text().startsWith(narrow.chopped(3)));
}

void tst_ContentTitleView::checkBoxIsTheSelection()
{
    QStandardItem item;
    ContentTitleView view(&item);
    auto *box = view.findChild<QCheckBox *>(QStringLiteral("contentCheckbox"));
    QVERIFY(box);
    QVERIFY(!view.isChecked());
    view.setChecked(true);
    QVERIFY(box->isChecked());
    QVERIFY(view.isChecked());
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    // QCheckBox::isChecked() is also true for a partly ticked box, so the view has to look at the
    // check state to answer false here.
    QVERIFY(!view.isChecked());
    QCOMPARE(view.item(), &item);
}

QTEST_MAIN(tst_ContentTitleView)
#include "tst_contenttitleview.moc"
