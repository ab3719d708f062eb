/*
 * Drives an UploadView the way a user does, with drag events, mouse clicks and key presses, and
 * compares what the list shows with the records behind it. One tree of test files is written for
 * the whole run, while the view, its content list model and the alert catcher are built anew
 * around each test function and data row. A test first writes the settings it needs, then drops
 * paths and waits for the scan to end, because titles, categories and checks are set as entries
 * are added. Clicks on painted rows go through small helpers that ask the list's delegate where a
 * box or button lies. Many expectations count on rows starting out checked and on entries keeping
 * the order of the dropped paths.
 */
#include "compose/uploadview.h"

#include "compose/contentlistmodel.h"
#include "compose/contentrowdelegate.h"
#include "compose/contentscan.h"
#include "compose/filelistmodel.h"
#include "compose/filerowdelegate.h"
#include "data/settingskeys.h"
#include "editor/categorycombobox.h"
#include "editor/contentdetaileditor.h"
#include "editor/extractsnapshotdialog.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/webenginetestmain.h"
#include "tests/compose/testfiles.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTreeView>

namespace {

// At namespace scope, so that it is constructed before main() runs and is in place before the
// application or any QSettings object is created there.
IsolatedHome home;

// The first and last columns of the area holding text ink (darker than any
// background or selection of the list), or (-1, -1).
QPair<int, int> inkColumns(const QImage &image, const QRect &area)
{
    // Both stay -1 when no pixel is dark, so a caller that requires the left column to be at least
    // zero also finds out that nothing was painted. A single dark column gives the same number
    // twice.
    int left = -1, right = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // One dark pixel is enough for a column to count, so the inner loop stops there. Grey
            // runs from 0 to 255; at 64 and above a pixel counts as background, which also leaves
            // out the pale edges of smoothed letters.
            if (qGray(image.pixel(x, y)) < 64) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return qMakePair(left, right);
}

} // namespace

// The upload view: entries from drops, the painted rows and the boxes they
// open, the file list, selection, deletion, the detail editor's save before
// a switch, and what a screen reader reads of the lists.
class tst_UploadView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before everything, and init() and cleanup() around each
    // test function, for data driven ones around each data row.
    void initTestCase();
    void init();
    void cleanup();

    void dropAddsOneEntryPerPathInOrder();
    // Qt Test finds the rows of a data driven test by this name: the test's own name with _data at
    // its end.
    void temporaryDownloadsAreSkipped_data();
    void temporaryDownloadsAreSkipped();
    void titlesCarryHeaderAndFooter();
    void rowsShowTheDefaultCategories();
    void adultDefaultChecksAndLocksTheAdultBox();
    void snapshotsFollowTheAdultRule_data();
    void snapshotsFollowTheAdultRule();
    void firstEntryBecomesCurrentLaterOnesDoNot();
    void whatTheScanLeftOutIsListedOnce();
    void bigDropShowsProgressAndCancels();
    void boxesToggleByMouseAndKeyboard_data();
    void boxesToggleByMouseAndKeyboard();
    void selectAllToggles();
    void deleteRemovesCheckedRowsAndShowsTheFirst();
    void removingFilesAndTheLastFile();
    void fileRowsOfALargeEntryAreRemovedWhereverTheyAre();
    void longTitlesAreCutInsideTheirCell();
    void editsSurviveARowSwitch();
    void mainCategoryReloadsTheSubBox();
    void wheelDoesNotChangeARowBox();
    void categoryListsOpenUnderTheirBox();
    void emptyListFitsItsColumns();
    void screenReaderReadsNamesAndChecks();

private:
    // Only delivers the events; the scan may still be running on return. The tests that need the
    // finished list call dropAndWait() instead.
    void drop(const QStringList &paths);
    // The number is the total in the list afterwards, not what this drop adds: a second drop of
    // one file onto one entry expects 2.
    void dropAndWait(const QStringList &paths, int rows);
    int rows() const { return m_model->rowCount(); }
    QSharedPointer<CONTENT_DATA> entry(int row) const { return m_model->content(row); }
    // Reads the check state through the model's role, as the list does, and not from the record,
    // so that a test can compare the two.
    bool isChecked(int row, int column = ContentListModel::TitleColumn) const
    {
        return m_model->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    QString shownTitle(int row) const { return m_model->index(row, 0).data().toString(); }
    QRect placeOf(const QTreeView *list, const QModelIndex &index) const;
    void clickCheckBox(int row, int column = ContentListModel::TitleColumn);
    CategoryComboBox *openBox(int row, int column);
    void clickRemoveButton(int row);
    QTreeView *fileList() const
    {
        return m_view->findChild<QTreeView *>(QStringLiteral("fileListView"));
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Holds everything the tests drop. It lives as long as the test object and is filled once, so
    // the tests share these files.
    QTemporaryDir m_dir;
    // A second folder that is never dropped itself; it is reached only through the link in Linked.
    QTemporaryDir m_outside;
    // Owned by the test: created in init() and deleted in cleanup(). The list and model pointers
    // below belong to this view and are looked up again for each new one.
    UploadView *m_view = nullptr;
    QTreeView *m_list = nullptr;
    ContentListModel *m_model = nullptr;
    AlertCatcher *m_alerts = nullptr;
};

void tst_UploadView::initTestCase()
{
    initSettingsStore();
    QVERIFY(m_dir.isValid() && m_outside.isValid());
    // Show holds three files, one of them in a subfolder. Other tests rely on that count and on
    // the subfolder's file coming first in the entry.
    QVERIFY(writeTestFile(path(QStringLiteral("Show/ep1.mp4"))));
    QVERIFY(writeTestFile(path(QStringLiteral("Show/ep2.mp4"))));
    QVERIFY(writeTestFile(path(QStringLiteral("Show/extra/making.mkv"))));
    QVERIFY(writeTestFile(path(QStringLiteral("movie.mp4")), "movie"));
    QVERIFY(writeTestFile(path(QStringLiteral("clip.final.avi")), "clip"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeTestFile(path(QStringLiteral("Many%1/a.mp4").arg(i))));
    QVERIFY(writeTestFile(m_outside.filePath(QStringLiteral("secret.mp4"))));
    QVERIFY(writeTestFile(path(QStringLiteral("Linked/own.mp4"))));
    // Sixty files make the file list longer than what it shows at once. The number is padded to
    // two digits, so 7 gives e07.mp4 and sorting by name is also sorting by number.
    for (int i = 0; i < 60; ++i)
        QVERIFY(
            writeTestFile(path(QStringLiteral("Season/e%1.mp4").arg(i, 2, 10, QLatin1Char('0')))));
    QVERIFY(
        writeTestFile(path(QStringLiteral("제목이 아주 길어서 목록의 칸에 다 들어가지 않는 영화 "
                                          "파일의 이름입니다 정말 깁니다.mp4"))));
    // The link needs the Linked folder to exist, which writing own.mp4 just before has seen to. It
    // leads out of the dropped folder, to the one holding secret.mp4.
    QVERIFY(QFile::link(m_outside.path(), path(QStringLiteral("Linked/elsewhere"))));
}

void tst_UploadView::init()
{
    // Made before the view and deleted after it, so that the catcher is there for the whole life
    // of the view.
    m_alerts = new AlertCatcher;
    m_view = new UploadView;
    m_list = m_view->findChild<QTreeView *>(QStringLiteral("contentListView"));
    m_model = qobject_cast<ContentListModel *>(m_list->model());
    QVERIFY(m_model);
    m_view->show();
    // Clicks and painted positions depend on a laid out window, so no test starts before it is on
    // the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void tst_UploadView::cleanup()
{
    delete m_view;
    delete m_alerts;
    // Tests write defaults such as the main category and the title header; left in the store, they
    // would change what the next test's entries look like.
    QSettings().clear();
}

void tst_UploadView::drop(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    QMimeData data;
    data.setUrls(urls);
    // The enter event has to come first and be accepted: QApplication passes a drop on to the
    // widget that accepted the drag before it. Both events only point to the mime data, which
    // lives on this stack frame, so the view has to take the paths while it handles the drop.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &event);
}

void tst_UploadView::dropAndWait(const QStringList &paths, int expectedRows)
{
    drop(paths);
    // Runs the event loop while it waits, which the scan needs to hand its results to the view.
    QTRY_VERIFY(!m_view->isScanning());
    QCOMPARE(rows(), expectedRows);
}

// Where the row's widget lay in the cell, as the list's delegate paints it.
QRect tst_UploadView::placeOf(const QTreeView *list, const QModelIndex &index) const
{
    // Both the content list and the file list have a delegate of this base type, so one helper
    // serves the two. The result is in viewport coordinates, since visualRect() is.
    return qobject_cast<RowFormDelegate *>(list->itemDelegate())
        ->widgetRect(list->visualRect(index));
}

void tst_UploadView::clickCheckBox(int row, int column)
{
    const QModelIndex index = m_model->index(row, column);
    // Scrolling comes before the position is asked for: visualRect() depends on the scroll
    // position and is of no use for a row outside the viewport.
    m_list->scrollTo(index);
    const auto *delegate = qobject_cast<ContentRowDelegate *>(m_list->itemDelegate());
    const QRect box = delegate->checkBoxRect(placeOf(m_list, index), column);
    // An empty rectangle would still have a centre, and the click would land somewhere unrelated
    // to the box.
    QVERIFY(!box.isEmpty());
    // Item views take their mouse events on the viewport, and the rectangle is in its coordinates;
    // sent to the list itself, the point would be off by the header and frame.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
}

// A click on the painted box opens the real one, with its list.
CategoryComboBox *tst_UploadView::openBox(int row, int column)
{
    const QModelIndex index = m_model->index(row, column);
    m_list->scrollTo(index);
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(index).center());
    // Null when the click left no box in the cell, or a widget of another kind, so callers check
    // the result before using it.
    return qobject_cast<CategoryComboBox *>(m_list->indexWidget(index));
}

void tst_UploadView::clickRemoveButton(int row)
{
    QTreeView *files = fileList();
    const QModelIndex index = files->model()->index(row, FileListModel::NameColumn);
    // Needed for entries with many files, where the wanted row may lie below the visible part.
    files->scrollTo(index);
    const auto *delegate = qobject_cast<FileRowDelegate *>(files->itemDelegate());
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
        delegate->removeButtonRect(placeOf(files, index)).center());
}

void tst_UploadView::dropAddsOneEntryPerPathInOrder()
{
    dropAndWait({ path(QStringLiteral("Show")), path(QStringLiteral("movie.mp4")),
                    path(QStringLiteral("clip.final.avi")) },
        3);

    QCOMPARE(entry(0)->path, path(QStringLiteral("Show")));
    QCOMPARE(entry(0)->files.size(), 3);
    // The file from the subfolder extra comes ahead of the two lying directly in Show.
    QCOMPARE(entry(0)->files.name(0), QStringLiteral("making.mkv"));
    QCOMPARE(entry(1)->files.size(), 1);
    QCOMPARE(entry(2)->files.name(0), QStringLiteral("clip.final.avi"));
    for (int row = 0; row < 3; ++row) {
        QVERIFY(isChecked(row));
        QCOMPARE(shownTitle(row), entry(row)->title);
    }
    QVERIFY(m_alerts->texts().isEmpty());
}

void tst_UploadView::temporaryDownloadsAreSkipped_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("as written") << "Users/u/AppData/Local/Temp";
    QTest::newRow("lower case") << "users/u/appdata/local/temp";
    // Also a level deeper, so the check has to cover whatever lies below the temporary folder and
    // not only the files directly in it.
    QTest::newRow("upper case") << "USERS/U/APPDATA/LOCAL/TEMP/sub";
}

void tst_UploadView::temporaryDownloadsAreSkipped()
{
    QFETCH(QString, folder);
    const QString temporary = path(folder + QStringLiteral("/x.mp4"));
    QVERIFY(writeTestFile(temporary));

    // Two paths go in and one row comes out: the temporary file is passed over and the other path
    // of the same drop is still added.
    dropAndWait({ temporary, path(QStringLiteral("movie.mp4")) }, 1);

    QCOMPARE(entry(0)->path, path(QStringLiteral("movie.mp4")));
}

void tst_UploadView::titlesCarryHeaderAndFooter()
{
    // The inner spaces are there to be dropped: header "[HD]  ", name "movie" and footer "  1080p"
    // make "[HD]movie1080p".
    SettingsKeys::titleHeader.write(QStringLiteral("[HD]  "));
    SettingsKeys::titleFooter.write(QStringLiteral("  1080p"));

    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("clip.final.avi")),
                    path(QStringLiteral("Show")) },
        3);

    // Only the last suffix of a file goes, so clip.final.avi keeps "clip.final"; a folder gives
    // its whole name.
    const QStringList expected { QStringLiteral("[HD]movie1080p"),
        QStringLiteral("[HD]clip.final1080p"), QStringLiteral("[HD]Show1080p") };
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(entry(row)->title, expected.at(row));
        QCOMPARE(shownTitle(row), expected.at(row));
    }
}

void tst_UploadView::rowsShowTheDefaultCategories()
{
    // Written by display name, while the record ends up with codes as well: the main one 02 and
    // the sub one 0203, which begins with the main code.
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("드라마"));
    QSettings().setValue(QStringLiteral("sub_cate"), QStringLiteral("일본드라마"));

    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);

    QCOMPARE(entry(0)->mainCateCode, QStringLiteral("02"));
    QCOMPARE(entry(0)->subCateCode, QStringLiteral("0203"));
    QCOMPARE(m_model->index(0, ContentListModel::MainCategoryColumn).data().toString(),
        QStringLiteral("드라마"));
    CategoryComboBox *sub = openBox(0, ContentListModel::SubCategoryColumn);
    QVERIFY(sub);
    QCOMPARE(sub->currentText(), QStringLiteral("일본드라마"));
    QCOMPARE(sub->currentData().toString(), QStringLiteral("0203"));
    sub->hidePopup();
    // By the keyboard: Right to the main category, F2 opens its box in place
    // of the one still open.
    m_list->setCurrentIndex(m_model->index(0, ContentListModel::TitleColumn));
    QTest::keyClick(m_list, Qt::Key_Right);
    QTest::keyClick(m_list, Qt::Key_F2);
    auto *main = qobject_cast<CategoryComboBox *>(
        m_list->indexWidget(m_model->index(0, ContentListModel::MainCategoryColumn)));
    QVERIFY(main);
    QVERIFY(main->view()->window()->isVisible());
    QCOMPARE(main->currentText(), QStringLiteral("드라마"));
    main->hidePopup();
    // The sub category box goes away once the main one has taken its place, but possibly not
    // before the event loop has run, hence the waiting check.
    QTRY_VERIFY(!m_list->indexWidget(m_model->index(0, ContentListModel::SubCategoryColumn)));
    const QModelIndex adult = m_model->index(0, ContentListModel::AdultColumn);
    QVERIFY(!isChecked(0, ContentListModel::AdultColumn));
    QVERIFY(adult.flags() & Qt::ItemIsUserCheckable);
}

void tst_UploadView::adultDefaultChecksAndLocksTheAdultBox()
{
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("성인"));
    SettingsKeys::snapCheck.write(true);

    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);

    QVERIFY(entry(0)->isAdult);
    QVERIFY(isChecked(0, ContentListModel::AdultColumn));
    QVERIFY(!(m_model->index(0, ContentListModel::AdultColumn).flags() & Qt::ItemIsUserCheckable));
    // The box is painted and can be hit, yet the click must change neither the record nor what is
    // shown, and must bring up no message.
    clickCheckBox(0, ContentListModel::AdultColumn);
    QVERIFY(entry(0)->isAdult);
    QVERIFY(isChecked(0, ContentListModel::AdultColumn));
    QVERIFY(m_alerts->texts().isEmpty());
}

// Counts the snapshot dialogs that come up.
class SnapshotDialogCounter : public QObject {
public:
    // A filter on the application object sees the events of every object in its thread, so dialogs
    // are counted without knowing who opens them. The counter must exist before the drop, and
    // QObject's destructor takes the filter away again.
    SnapshotDialogCounter() { qApp->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ExtractSnapshotDialog *>(watched))
            ++shown;
        // False lets the event go on to the dialog, which therefore behaves as it would without
        // the counter.
        return false;
    }
};

void tst_UploadView::snapshotsFollowTheAdultRule_data()
{
    QTest::addColumn<QString>("mainCategory");
    QTest::addColumn<bool>("snapCheck");
    QTest::addColumn<int>("dialogs");
    // Two entries, four files: movie.mp4 has one and Show three. Two dialogs therefore mean one
    // per entry, not one per file.
    QTest::newRow("snapshots on, one dialog per entry") << "영화" << true << 2;
    QTest::newRow("snapshots off") << "영화" << false << 0;
    QTest::newRow("adult default: never") << "성인" << true << 0;
    // Longer than the category name 성인 but containing it, so the adult rule has to go by part of
    // the name and not by an exact match.
    QTest::newRow("adult in the name: never") << "성인물" << true << 0;
}

void tst_UploadView::snapshotsFollowTheAdultRule()
{
    QFETCH(QString, mainCategory);
    QFETCH(bool, snapCheck);
    QFETCH(int, dialogs);
    QSettings().setValue(QStringLiteral("main_cate"), mainCategory);
    SettingsKeys::snapCheck.write(snapCheck);
    SnapshotDialogCounter counter;

    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);

    // No further wait is needed: the dialogs have to come up before the view reports the scan as
    // finished.
    QCOMPARE(counter.shown, dialogs);
    // The test files are no videos: no pictures, the description unchanged.
    QVERIFY(entry(0)->description.isEmpty());
}

void tst_UploadView::firstEntryBecomesCurrentLaterOnesDoNot()
{
    auto *title
        = m_view->detailEditor()->findChild<QLineEdit *>(QStringLiteral("contentTitleEdit"));
    QVERIFY(title);
    dropAndWait({ path(QStringLiteral("Show")) }, 1);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    QCOMPARE(title->text(), QStringLiteral("Show"));
    auto *files = m_view->findChild<QTreeView *>(QStringLiteral("fileListView"));
    QCOMPARE(files->model()->rowCount(), 3);

    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 2);
    // Gives a queued change of the current row the chance to happen before the test states that
    // there was none.
    QCoreApplication::processEvents();
    QCOMPARE(m_list->currentIndex().row(), 0);
    QCOMPARE(title->text(), QStringLiteral("Show"));
    QCOMPARE(files->model()->rowCount(), 3);
    QCOMPARE(files->model()->index(0, 1).data().toString(), QStringLiteral("4Bytes"));
    // Under the header's centred label.
    QCOMPARE(files->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void tst_UploadView::whatTheScanLeftOutIsListedOnce()
{
    // The same folder twice in one drop makes two entries, and so two skipped links, but a single
    // message.
    dropAndWait({ path(QStringLiteral("Linked")), path(QStringLiteral("movie.mp4")),
                    path(QStringLiteral("Linked")) },
        3);

    QTRY_COMPARE(m_alerts->texts().size(), 1);
    const QString report = m_alerts->texts().first();
    // Once for each time Linked was dropped. The entry itself holds only own.mp4, as nothing
    // behind the link was taken in.
    QCOMPARE(report.count(path(QStringLiteral("Linked/elsewhere"))), 2);
    QCOMPARE(entry(0)->files.size(), 1);
}

// A drop whose scan takes long: the progress shows while the window runs,
// and its cancel keeps what was added and adds nothing more.
void tst_UploadView::bigDropShowsProgressAndCancels()
{
    QSemaphore reached;
    QSemaphore release;
    std::atomic<int> scanned { 0 };
    m_view->findChild<ContentScan *>()->setScanFunction([&](CONTENT_DATA &content) {
        // The counter is read before it is raised: the first scan sees 0 and runs through, the
        // second sees 1, reports itself and blocks until released. The later drop of movie.mp4
        // sees 2 and is not held up. It is atomic because scans run on another thread than the
        // test.
        if (scanned++ == 1) {
            reached.release();
            release.acquire();
        }
        content.scanContentFiles();
    });
    drop({ path(QStringLiteral("Many0")), path(QStringLiteral("Many1")),
        path(QStringLiteral("Many2")) });

    // Waits up to ten seconds without running the event loop. From here on the second scan is
    // known to be held, so the states checked next cannot slip by.
    QVERIFY(reached.tryAcquire(1, 10000));
    // The first entry is added while the second is still being scanned, which needs the event loop
    // to run.
    QTRY_COMPARE(rows(), 1);
    auto *progress = m_view->findChild<QProgressDialog *>(QStringLiteral("scanProgress"));
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QVERIFY(progress->labelText().contains(QStringLiteral("(1 / 3)")));
    QVERIFY(m_view->isScanning());
    // Cancel comes before the release. The other way round, the held scan could finish and add its
    // entry before the click.
    progress->findChild<QPushButton *>()->click();
    release.release();
    // First the worker has to end, then the events it has queued are delivered. Only after both
    // does an unchanged row count prove that the late result was thrown away.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QVERIFY(!m_view->isScanning());
    QVERIFY(!progress->isVisible());
    QCOMPARE(rows(), 1);
    QCOMPARE(entry(0)->path, path(QStringLiteral("Many0")));
    // Many0 and Many1 were started, Many2 never was, so cancelling also stops the scans still to
    // come.
    QCOMPARE(scanned.load(), 2);

    // A cancelled scan must leave the view ready for the next drop.
    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 2);
}

// A click on a painted box and Space on the current cell toggle it; a click
// on the title beside the box makes the row current and leaves it checked.
void tst_UploadView::boxesToggleByMouseAndKeyboard_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("selection box, click") << int(ContentListModel::TitleColumn) << false;
    QTest::newRow("selection box, Space") << int(ContentListModel::TitleColumn) << true;
    QTest::newRow("adult box, click") << int(ContentListModel::AdultColumn) << false;
    QTest::newRow("adult box, Space") << int(ContentListModel::AdultColumn) << true;
}

void tst_UploadView::boxesToggleByMouseAndKeyboard()
{
    QFETCH(int, column);
    QFETCH(bool, byKey);
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    const bool before = isChecked(1, column);
    // Used twice with the same steps, so the second call must undo the first. By key it starts
    // from the title cell each time, whichever cell was current before.
    const auto toggle = [&] {
        if (!byKey) {
            clickCheckBox(1, column);
            return;
        }
        // Right reaches the row's boxes from its title cell, and keeps the row.
        m_list->setFocus();
        m_list->setCurrentIndex(m_model->index(1, ContentListModel::TitleColumn));
        // The column number is also the count of steps from the title in column 0, so the
        // selection box needs no Right key at all.
        for (int step = 0; step < column; ++step)
            QTest::keyClick(m_list, Qt::Key_Right);
        QCOMPARE(m_list->currentIndex(), m_model->index(1, column));
        QVERIFY(m_list->selectionModel()->isRowSelected(1, QModelIndex()));
        QTest::keyClick(m_list, Qt::Key_Space);
    };

    toggle();
    QCOMPARE(isChecked(1, column), !before);
    // Clicking a box leaves the current row where it was, at 0; the keyboard had to move to row 1
    // to reach the box.
    QCOMPARE(m_list->currentIndex().row(), byKey ? 1 : 0);
    QCOMPARE(
        entry(1)->isAdult, column == ContentListModel::AdultColumn ? !before : entry(1)->isAdult);
    toggle();
    QCOMPARE(isChecked(1, column), before);
    QVERIFY(isChecked(0));

    const QRect title = qobject_cast<ContentRowDelegate *>(m_list->itemDelegate())
                            ->titleRect(placeOf(m_list, m_model->index(0, 0)));
    // Makes the other row current first, so that the click on row 0 has something to change.
    m_list->setCurrentIndex(m_model->index(1, 0));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, title.center());
    QCOMPARE(m_list->currentIndex().row(), 0);
    QVERIFY(isChecked(0));
}

void tst_UploadView::selectAllToggles()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")),
                    path(QStringLiteral("Many0")) },
        3);
    auto *button = m_view->findChild<QPushButton *>(QStringLiteral("contentListAllSelectButton"));
    auto checks = [this] {
        QList<bool> states;
        for (int row = 0; row < rows(); ++row)
            states << isChecked(row);
        return states;
    };

    // New entries are checked, so the first click finds all of them set and clears them.
    button->click();
    QCOMPARE(checks(), QList<bool>({ false, false, false }));
    clickCheckBox(1);
    QCOMPARE(checks(), QList<bool>({ false, true, false }));
    // With one of three checked the button checks all; it clears only when nothing is left to
    // check.
    button->click();
    QCOMPARE(checks(), QList<bool>({ true, true, true }));
}

void tst_UploadView::deleteRemovesCheckedRowsAndShowsTheFirst()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")),
                    path(QStringLiteral("Many0")), path(QStringLiteral("clip.final.avi")) },
        4);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    // Rows start checked, so these clicks take Show and clip.final.avi out of the deletion;
    // movie.mp4 and Many0, rows 0 and 2, are the ones to go.
    clickCheckBox(1);
    clickCheckBox(3);

    m_view->findChild<QPushButton *>(QStringLiteral("contentListSelectDeleteButton"))->click();

    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("선택된 목록을 삭제하시겠습니까?") });
    QCOMPARE(rows(), 2);
    QCOMPARE(entry(0)->path, path(QStringLiteral("Show")));
    QCOMPARE(entry(1)->path, path(QStringLiteral("clip.final.avi")));
    // The row that was current is among those deleted. Show moves up to row 0, becomes current,
    // and the editor and file list have to follow with its title and its three files.
    QCOMPARE(m_list->currentIndex().row(), 0);
    auto *title
        = m_view->detailEditor()->findChild<QLineEdit *>(QStringLiteral("contentTitleEdit"));
    QCOMPARE(title->text(), QStringLiteral("Show"));
    QCOMPARE(fileList()->model()->rowCount(), 3);
    // The editor knows the remaining entries by their items still.
    QCOMPARE(m_view->detailEditor()->contentItem(), entry(0)->item);
    QCOMPARE(m_model->rowOf(entry(1)->item), 1);
}

void tst_UploadView::removingFilesAndTheLastFile()
{
    dropAndWait({ path(QStringLiteral("Show")), path(QStringLiteral("movie.mp4")) }, 2);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    QAbstractItemModel *files = fileList()->model();

    // The entry lists making.mkv, ep1.mp4 and ep2.mp4, so this takes ep1.mp4 and ep2.mp4 moves up
    // to place 1.
    clickRemoveButton(1);
    QCOMPARE(files->rowCount(), 2);
    QCOMPARE(entry(0)->files.size(), 2);
    QCOMPARE(entry(0)->files.name(1), QStringLiteral("ep2.mp4"));
    clickRemoveButton(0);
    // Delete on the current file row does what its button does.
    fileList()->setFocus();
    // One file is left by now. The size column is chosen to show that the key works from any cell
    // of the row, not only from the one with the button.
    fileList()->setCurrentIndex(files->index(0, FileListModel::SizeColumn));
    QTest::keyClick(fileList(), Qt::Key_Delete);

    // With its last file the entry goes too, without a question, and the same file model then
    // shows the one file of the next entry.
    QCOMPARE(rows(), 1);
    QCOMPARE(entry(0)->path, path(QStringLiteral("movie.mp4")));
    QCOMPARE(files->rowCount(), 1);
    QVERIFY(m_alerts->texts().isEmpty());
}

void tst_UploadView::fileRowsOfALargeEntryAreRemovedWhereverTheyAre()
{
    dropAndWait({ path(QStringLiteral("Season")) }, 1);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    QAbstractItemModel *files = fileList()->model();
    QCOMPARE(files->rowCount(), 60);
    QCOMPARE(files->index(0, 0).data().toString(), QStringLiteral("e00.mp4"));

    // The last row goes first, so row 30 still means e30.mp4 in the second call.
    clickRemoveButton(59);
    clickRemoveButton(30);

    QCOMPARE(files->rowCount(), 58);
    QCOMPARE(entry(0)->files.size(), 58);
    // With e30 and e59 gone, places from 30 on hold the file numbered one higher: place 30 has e31
    // and the last place, 57, has e58.
    QCOMPARE(entry(0)->files.name(57), QStringLiteral("e58.mp4"));
    QCOMPARE(files->index(30, 0).data().toString(), QStringLiteral("e31.mp4"));
}

// The title is drawn inside its place in the cell, cut with three full
// stops; a short one whole.
void tst_UploadView::longTitlesAreCutInsideTheirCell()
{
    const QString longName = QStringLiteral(
        "제목이 아주 길어서 목록의 칸에 다 들어가지 않는 영화 파일의 이름입니다 정말 깁니다");
    dropAndWait({ path(longName + QStringLiteral(".mp4")), path(QStringLiteral("movie.mp4")) }, 2);
    // The model hands out the whole title; the cut happens only when the row is painted.
    QCOMPARE(shownTitle(0), longName);
    const auto *delegate = qobject_cast<ContentRowDelegate *>(m_list->itemDelegate());
    const QImage painted = m_list->viewport()->grab().toImage();
    const QFontMetrics metrics(m_list->font());
    for (int row = 0; row < 2; ++row) {
        const QRect cell = m_list->visualRect(m_model->index(row, 0));
        const QRect title = delegate->titleRect(placeOf(m_list, m_model->index(row, 0)));
        // Clear of the cell's edges, where a focus frame may be drawn.
        const QPair<int, int> ink = inkColumns(painted,
            QRect(
                title.left(), cell.top() + 3, cell.right() - 3 - title.left(), cell.height() - 6));
        QVERIFY(ink.first >= title.left());
        QVERIFY2(ink.second <= title.right(),
            qPrintable(
                QStringLiteral("ink to %1, title place to %2").arg(ink.second).arg(title.right())));
        if (row == 0) {
            // Makes sure the name really is too long for its place, then that the cut text still
            // fills more than half of it, so that an almost empty cell does not pass.
            QVERIFY(metrics.horizontalAdvance(longName) > title.width());
            QVERIFY(ink.second - title.left() > title.width() / 2);
        } else
            QVERIFY(ink.second <= title.left() + metrics.horizontalAdvance(shownTitle(row)) + 2);
    }
}

void tst_UploadView::editsSurviveARowSwitch()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    auto *title
        = m_view->detailEditor()->findChild<QLineEdit *>(QStringLiteral("contentTitleEdit"));
    // Only the editor's field changes here. The record gets the text when the row is left, with
    // the outer spaces gone and each run of inner ones made one. The result has 14 characters,
    // enough for the minimum of ten.
    title->setText(QStringLiteral("  새   영화 제목입니다 두번째  "));

    m_list->setCurrentIndex(m_model->index(1, 0));
    QCOMPARE(title->text(), QStringLiteral("Show"));
    m_list->setCurrentIndex(m_model->index(0, 0));

    QCOMPARE(entry(0)->title, QStringLiteral("새 영화 제목입니다 두번째"));
    QCOMPARE(title->text(), entry(0)->title);
    QCOMPARE(shownTitle(0), entry(0)->title);
    // Leaving the second entry saved its too short title: refused, and said so.
    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("게시물 제목은 10자 이상 입니다.") });
    QCOMPARE(entry(1)->title, QStringLiteral("Show"));
}

// Choosing in the row's main box sets the record, brings the new main
// category's first sub category and applies the adult rule.
void tst_UploadView::mainCategoryReloadsTheSubBox()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);
    const auto choose = [this](const QString &name) {
        CategoryComboBox *main = openBox(1, ContentListModel::MainCategoryColumn);
        QVERIFY(main);
        // Choosing by name keeps the test independent of the order of the categories. The box is
        // fetched anew in each call, as opening another one may have replaced it.
        main->setCurrentIndex(main->findText(name));
        main->hidePopup();
    };
    const auto shown = [this](int column) { return m_model->index(1, column).data().toString(); };

    choose(QStringLiteral("드라마"));
    QCOMPARE(shown(ContentListModel::MainCategoryColumn), QStringLiteral("드라마"));
    QCOMPARE(shown(ContentListModel::SubCategoryColumn), QStringLiteral("한국드라마"));
    QCOMPARE(entry(1)->mainCateName, QStringLiteral("드라마"));
    QCOMPARE(entry(1)->mainCateCode, QStringLiteral("02"));
    QCOMPARE(entry(1)->subCateName, QStringLiteral("한국드라마"));
    QCOMPARE(entry(1)->subCateCode, QStringLiteral("0201"));
    // The other row keeps its category: the choice belongs to the row's record alone.
    QCOMPARE(entry(0)->mainCateName, QStringLiteral("영화"));
    CategoryComboBox *sub = openBox(1, ContentListModel::SubCategoryColumn);
    QVERIFY(sub);
    QCOMPARE(sub->currentText(), QStringLiteral("한국드라마"));
    QVERIFY(sub->findText(QStringLiteral("일본드라마")) >= 0);
    sub->setCurrentIndex(sub->findText(QStringLiteral("일본드라마")));
    sub->hidePopup();
    QCOMPARE(entry(1)->subCateCode, QStringLiteral("0203"));

    choose(QStringLiteral("성인"));
    QVERIFY(isChecked(1, ContentListModel::AdultColumn));
    QVERIFY(m_model->index(1, ContentListModel::AdultColumn)
                .data(ContentListModel::AdultLockedRole)
                .toBool());
    QVERIFY(entry(1)->isAdult);
    // Leaving the adult category lifts the lock but keeps the mark, so the box can be changed
    // again and is still checked.
    choose(QStringLiteral("영화"));
    QVERIFY(m_model->index(1, ContentListModel::AdultColumn).flags() & Qt::ItemIsUserCheckable);
    QVERIFY(isChecked(1, ContentListModel::AdultColumn));
    QCOMPARE(entry(1)->subCateName, QStringLiteral("최신/미개봉"));
}

void tst_UploadView::wheelDoesNotChangeARowBox()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);
    CategoryComboBox *main = openBox(0, ContentListModel::MainCategoryColumn);
    QVERIFY(main);
    // Closes the list but leaves the box in the cell, as a user would have it after looking
    // without choosing.
    main->hidePopup();
    const QString before = main->currentText();
    // An angle of -120 is one notch downwards, which a plain QComboBox takes as a step to the next
    // item.
    QWheelEvent wheel(QPointF(5, 5), main->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(main, &wheel);
    QCOMPARE(main->currentText(), before);
    QCOMPARE(entry(0)->mainCateName, before);
}

// A click on the category text opens the list, under the box and as wide
// as its widest entry, for a row's painted box, the row's open box and a
// plain box as the default setup view has them.
void tst_UploadView::categoryListsOpenUnderTheirBox()
{
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("드라마"));
    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);
    // Declared on the stack with the view as parent: it is destroyed at the end of the test and
    // leaves the view's children before cleanup() deletes the view.
    CategoryComboBox plain(m_view);
    plain.setGeometry(20, 20, 132, 28);
    plain.reloadSubCategories(QStringLiteral("드라마"), QString());
    plain.show();
    const auto checkPlace = [](CategoryComboBox *box) {
        QWidget *popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
        // The list is a window of its own, so its place is compared in screen coordinates with the
        // box's lower left corner, allowing one pixel of difference in all.
        const QPoint under = box->mapToGlobal(QPoint(0, box->height()));
        QVERIFY2((popup->geometry().topLeft() - under).manhattanLength() <= 1,
            qPrintable(QStringLiteral("list at %1,%2, box bottom at %3,%4")
                           .arg(popup->x())
                           .arg(popup->y())
                           .arg(under.x())
                           .arg(under.y())));
        QVERIFY(popup->width() >= box->width());
        QVERIFY(box->view()->viewport()->width() >= box->view()->sizeHintForColumn(0));
        box->hidePopup();
        // Waits until the list is gone, since a click on a box whose list is still open could
        // close it instead of opening it.
        QTRY_VERIFY(!popup->isVisible());
    };

    CategoryComboBox *row = openBox(0, ContentListModel::SubCategoryColumn);
    QVERIFY(row);
    // The real box has to cover the painted one exactly, or the row would seem to jump when it
    // opens.
    QCOMPARE(row->geometry(), placeOf(m_list, m_model->index(0, 2)));
    checkPlace(row);
    // The row's box is checked a second time here, now by a click on the real widget instead of
    // the painted cell.
    for (CategoryComboBox *box : { row, &plain }) {
        QVERIFY(box->findText(QStringLiteral("중국/대만드라마")) >= 0);
        // In an editable box the text belongs to the line edit inside it, and that is the widget a
        // user's click would reach.
        QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        checkPlace(box);
    }
}

// The title column takes what the others leave: no sideways scrolling, and
// every header, the adult one last, whole in view.
void tst_UploadView::emptyListFitsItsColumns()
{
    const QHeaderView *header = m_list->header();
    // Waits for the first layout; until then the header may have no length to compare.
    QTRY_VERIFY(header->length() > 0);
    QVERIFY(!m_list->horizontalScrollBar()->isVisible());
    QCOMPARE(header->length(), m_list->viewport()->width());
    for (int column = 0; column < ContentListModel::ColumnCount; ++column) {
        QVERIFY(header->sectionViewportPosition(column) >= 0);
        QVERIFY(header->sectionViewportPosition(column) + header->sectionSize(column)
            <= m_list->viewport()->width());
    }
    QCOMPARE(header->sectionSize(ContentListModel::MainCategoryColumn), 83);
    QCOMPARE(header->sectionSize(ContentListModel::SubCategoryColumn), 100);
    // The adult column is as narrow as the header lets a section be, and the title column gets
    // what is left of the width.
    QCOMPARE(header->sectionSize(ContentListModel::AdultColumn), header->minimumSectionSize());
}

// Through Qt's accessibility tree, as a screen reader gets the list: every
// cell has a name, and the two boxes say whether they can be and are checked.
void tst_UploadView::screenReaderReadsNamesAndChecks()
{
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("드라마"));
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list);
    QVERIFY(list && list->tableInterface());
    QAccessibleTableInterface *table = list->tableInterface();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), int(ContentListModel::ColumnCount));
    // Unchecks the second row, so that the two rows differ and the states read below can be told
    // apart.
    clickCheckBox(1);

    // In the order of the columns. The adult cell is read by its column's name, as its box has no
    // text of its own to give.
    const QStringList names { entry(1)->title, QStringLiteral("드라마"), entry(1)->subCateName,
        QStringLiteral("성인") };
    for (int column = 0; column < names.size(); ++column) {
        QAccessibleInterface *cell = table->cellAt(1, column);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), names.at(column));
    }
    QAccessibleInterface *selection = table->cellAt(1, ContentListModel::TitleColumn);
    QVERIFY(selection->state().checkable);
    QVERIFY(!selection->state().checked);
    QVERIFY(table->cellAt(0, ContentListModel::TitleColumn)->state().checked);
    QVERIFY(table->cellAt(1, ContentListModel::AdultColumn)->state().checkable);
    QVERIFY(!table->cellAt(1, ContentListModel::AdultColumn)->state().checked);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// moc code has to be included here, after the class.
PAXENDO_WEBENGINE_TEST_MAIN(tst_UploadView)
#include "tst_uploadview.moc"
