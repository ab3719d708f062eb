/*
 * Checks the name cell of a file row: the remove signal must carry the cell's own item, and a long
 * name is cut for display only. Neither test depends on a row number remembered by the cell.
 */
#include "compose/filetitleview.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

// The name cell of a file row: its remove button names the row's own item.
class tst_FileTitleView : public QObject {
    Q_OBJECT

private slots:
    void removeButtonNamesItsRowAfterRowsAboveWent();
    void longNameIsCutWithFullStops();
};

void tst_FileTitleView::removeButtonNamesItsRowAfterRowsAboveWent()
{
    QStandardItemModel model;
    QList<QStandardItem *> items;
    for (int i = 0; i < 3; ++i) {
        items << new QStandardItem(QString::number(i));
        model.appendRow(items.last());
    }
    FileTitleView view(items.at(2));
    QList<QStandardItem *> clicked;
    connect(&view, &FileTitleView::fireFileDeleteButtonClicked,
        [&clicked](QStandardItem *item) { clicked << item; });
    // Deletes items 0 and 1 along with their rows, so the third item moves from row 2 to row 0. A
    // cell that had kept the number 2 would now point past the end.
    model.removeRows(0, 2);

    view.findChild<QPushButton *>(QStringLiteral("fileRemoveButton"))->click();

    QCOMPARE(clicked, QList<QStandardItem *> { items.at(2) });
    QCOMPARE(clicked.first()->row(), 0);
}

void tst_FileTitleView::longNameIsCutWithFullStops()
{
    QStandardItem item;
    FileTitleView view(&item);
    view.resize(200, 26);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // 444 characters, far more than a cell 200 pixels wide can show.
    const QString name
        = QStringLiteral("a-very-long-file-name-").repeated(20) + QStringLiteral(".mp4");

    view.setTitle(name);

    const QString shown = view.findChild<QLabel *>(QStringLiteral("fileTitleLabel"))->text();
    QVERIFY(shown.endsWith(QLatin1String("...")));
    QVERIFY(!shown.contains(QChar(0x2026)));
    // title() still returns the full name, although the label holds the shortened one.
    QCOMPARE(view.title(), name);
}

QTEST_MAIN(tst_FileTitleView)
#include "tst_filetitleview.moc"
