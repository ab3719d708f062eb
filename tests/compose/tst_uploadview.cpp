#include "compose/uploadview.h"

#include "compose/contentscan.h"
#include "compose/contenttitleview.h"
#include "compose/filetitleview.h"
#include "data/settingskeys.h"
#include "editor/categorycombobox.h"
#include "editor/contentdetaileditor.h"
#include "editor/customcheckbox.h"
#include "editor/extractsnapshotdialog.h"
#include "frame/entryrow.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/webenginetestmain.h"
#include "tests/compose/testfiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTreeView>

namespace {

IsolatedHome home;

} // namespace

// The upload view: entries from drops, the rows and their boxes, the file
// list, selection, deletion and the detail editor's save before a switch.
class tst_UploadView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropAddsOneEntryPerPathInOrder();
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
    void selectAllToggles();
    void deleteRemovesCheckedRowsAndShowsTheFirst();
    void removingFilesAndTheLastFile();
    void fileRowsOfALargeEntryComeWithTheirWidgetsIntoView();
    void contentRowWidgetsFollowTheViewAndKeepTheSelection();
    void editsSurviveARowSwitch();
    void mainCategoryReloadsTheSubBox();
    void wheelDoesNotChangeARowBox();
    void categoryListsOpenUnderTheirBox();

private:
    void drop(const QStringList &paths);
    void dropAndWait(const QStringList &paths, int rows);
    int rows() const { return m_model->rowCount(); }
    ContentTitleView *titleView(int row) const;
    QSharedPointer<CONTENT_DATA> entry(int row) const;
    QWidget *cell(int row, int column) const;
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QTemporaryDir m_outside;
    UploadView *m_view = nullptr;
    QTreeView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    AlertCatcher *m_alerts = nullptr;
};

void tst_UploadView::initTestCase()
{
    initSettingsStore();
    QVERIFY(m_dir.isValid() && m_outside.isValid());
    QVERIFY(writeTestFile(path(QStringLiteral("Show/ep1.mp4"))));
    QVERIFY(writeTestFile(path(QStringLiteral("Show/ep2.mp4"))));
    QVERIFY(writeTestFile(path(QStringLiteral("Show/extra/making.mkv"))));
    QVERIFY(writeTestFile(path(QStringLiteral("movie.mp4")), "movie"));
    QVERIFY(writeTestFile(path(QStringLiteral("clip.final.avi")), "clip"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeTestFile(path(QStringLiteral("Many%1/a.mp4").arg(i))));
    QVERIFY(writeTestFile(m_outside.filePath(QStringLiteral("secret.mp4"))));
    QVERIFY(writeTestFile(path(QStringLiteral("Linked/own.mp4"))));
    for (int i = 0; i < 60; ++i)
        QVERIFY(
            writeTestFile(path(QStringLiteral("Season/e%1.mp4").arg(i, 2, 10, QLatin1Char('0')))));
    QVERIFY(QFile::link(m_outside.path(), path(QStringLiteral("Linked/elsewhere"))));
}

void tst_UploadView::init()
{
    m_alerts = new AlertCatcher;
    m_view = new UploadView;
    m_list = m_view->findChild<QTreeView *>(QStringLiteral("contentListView"));
    m_model = qobject_cast<QStandardItemModel *>(m_list->model());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void tst_UploadView::cleanup()
{
    delete m_view;
    delete m_alerts;
    QSettings().clear();
}

void tst_UploadView::drop(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &event);
}

void tst_UploadView::dropAndWait(const QStringList &paths, int expectedRows)
{
    drop(paths);
    QTRY_VERIFY(!m_view->isScanning());
    QCOMPARE(rows(), expectedRows);
}

ContentTitleView *tst_UploadView::titleView(int row) const
{
    return qobject_cast<ContentTitleView *>(cell(row, 0));
}

QWidget *tst_UploadView::cell(int row, int column) const
{
    return m_list->indexWidget(m_model->index(row, column));
}

QSharedPointer<CONTENT_DATA> tst_UploadView::entry(int row) const
{
    return contentOf(m_model->item(row, 0));
}

void tst_UploadView::dropAddsOneEntryPerPathInOrder()
{
    dropAndWait({ path(QStringLiteral("Show")), path(QStringLiteral("movie.mp4")),
                    path(QStringLiteral("clip.final.avi")) },
        3);

    QCOMPARE(entry(0)->path, path(QStringLiteral("Show")));
    QCOMPARE(entry(0)->files.size(), 3);
    QCOMPARE(entry(0)->files.first()->name, QStringLiteral("making.mkv"));
    QCOMPARE(entry(1)->files.size(), 1);
    QCOMPARE(entry(2)->files.first()->name, QStringLiteral("clip.final.avi"));
    for (int row = 0; row < 3; ++row) {
        QVERIFY(titleView(row)->isChecked());
        QCOMPARE(titleView(row)->title(), entry(row)->title);
    }
    QVERIFY(m_alerts->texts().isEmpty());
}

void tst_UploadView::temporaryDownloadsAreSkipped_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("as written") << "Users/u/AppData/Local/Temp";
    QTest::newRow("lower case") << "users/u/appdata/local/temp";
    QTest::newRow("upper case") << "USERS/U/APPDATA/LOCAL/TEMP/sub";
}

void tst_UploadView::temporaryDownloadsAreSkipped()
{
    QFETCH(QString, folder);
    const QString temporary = path(folder + QStringLiteral("/x.mp4"));
    QVERIFY(writeTestFile(temporary));

    dropAndWait({ temporary, path(QStringLiteral("movie.mp4")) }, 1);

    QCOMPARE(entry(0)->path, path(QStringLiteral("movie.mp4")));
}

void tst_UploadView::titlesCarryHeaderAndFooter()
{
    SettingsKeys::titleHeader.write(QStringLiteral("[HD]  "));
    SettingsKeys::titleFooter.write(QStringLiteral("  1080p"));

    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("clip.final.avi")),
                    path(QStringLiteral("Show")) },
        3);

    const QStringList expected { QStringLiteral("[HD]movie1080p"),
        QStringLiteral("[HD]clip.final1080p"), QStringLiteral("[HD]Show1080p") };
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(entry(row)->title, expected.at(row));
        QCOMPARE(titleView(row)->title(), expected.at(row));
    }
}

void tst_UploadView::rowsShowTheDefaultCategories()
{
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("드라마"));
    QSettings().setValue(QStringLiteral("sub_cate"), QStringLiteral("일본드라마"));

    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);

    QCOMPARE(entry(0)->mainCateCode, QStringLiteral("02"));
    QCOMPARE(entry(0)->subCateCode, QStringLiteral("0203"));
    auto *main = qobject_cast<CategoryComboBox *>(cell(0, 1));
    auto *sub = qobject_cast<CategoryComboBox *>(cell(0, 2));
    QVERIFY(main && sub);
    QCOMPARE(main->currentText(), QStringLiteral("드라마"));
    QCOMPARE(sub->currentText(), QStringLiteral("일본드라마"));
    QCOMPARE(sub->currentData().toString(), QStringLiteral("0203"));
    auto *adult = qobject_cast<CustomCheckBox *>(cell(0, 3));
    QVERIFY(adult && adult->isEnabled() && !adult->checkBox()->isChecked());
}

void tst_UploadView::adultDefaultChecksAndLocksTheAdultBox()
{
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("성인"));
    SettingsKeys::snapCheck.write(true);

    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);

    QVERIFY(entry(0)->isAdult);
    auto *adult = qobject_cast<CustomCheckBox *>(cell(0, 3));
    QVERIFY(adult->checkBox()->isChecked());
    QVERIFY(!adult->isEnabled());
    QVERIFY(m_alerts->texts().isEmpty());
}

// Counts the snapshot dialogs that come up.
class SnapshotDialogCounter : public QObject {
public:
    SnapshotDialogCounter() { qApp->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ExtractSnapshotDialog *>(watched))
            ++shown;
        return false;
    }
};

void tst_UploadView::snapshotsFollowTheAdultRule_data()
{
    QTest::addColumn<QString>("mainCategory");
    QTest::addColumn<bool>("snapCheck");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("snapshots on, one dialog per entry") << "영화" << true << 2;
    QTest::newRow("snapshots off") << "영화" << false << 0;
    QTest::newRow("adult default: never") << "성인" << true << 0;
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
    dropAndWait({ path(QStringLiteral("Linked")), path(QStringLiteral("movie.mp4")),
                    path(QStringLiteral("Linked")) },
        3);

    QTRY_COMPARE(m_alerts->texts().size(), 1);
    const QString report = m_alerts->texts().first();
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
        if (scanned++ == 1) {
            reached.release();
            release.acquire();
        }
        content.scanContentFiles();
    });
    drop({ path(QStringLiteral("Many0")), path(QStringLiteral("Many1")),
        path(QStringLiteral("Many2")) });

    QVERIFY(reached.tryAcquire(1, 10000));
    QTRY_COMPARE(rows(), 1);
    auto *progress = m_view->findChild<QProgressDialog *>(QStringLiteral("scanProgress"));
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QVERIFY(progress->labelText().contains(QStringLiteral("(1 / 3)")));
    QVERIFY(m_view->isScanning());
    progress->findChild<QPushButton *>()->click();
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QVERIFY(!m_view->isScanning());
    QVERIFY(!progress->isVisible());
    QCOMPARE(rows(), 1);
    QCOMPARE(entry(0)->path, path(QStringLiteral("Many0")));
    QCOMPARE(scanned.load(), 2);

    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 2);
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
            states << titleView(row)->isChecked();
        return states;
    };

    button->click();
    QCOMPARE(checks(), QList<bool>({ false, false, false }));
    titleView(1)->setChecked(true);
    button->click();
    QCOMPARE(checks(), QList<bool>({ true, true, true }));
}

void tst_UploadView::deleteRemovesCheckedRowsAndShowsTheFirst()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")),
                    path(QStringLiteral("Many0")), path(QStringLiteral("clip.final.avi")) },
        4);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    titleView(1)->setChecked(false);
    titleView(3)->setChecked(false);

    m_view->findChild<QPushButton *>(QStringLiteral("contentListSelectDeleteButton"))->click();

    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("선택된 목록을 삭제하시겠습니까?") });
    QCOMPARE(rows(), 2);
    QCOMPARE(entry(0)->path, path(QStringLiteral("Show")));
    QCOMPARE(entry(1)->path, path(QStringLiteral("clip.final.avi")));
    QCOMPARE(m_list->currentIndex().row(), 0);
    auto *title
        = m_view->detailEditor()->findChild<QLineEdit *>(QStringLiteral("contentTitleEdit"));
    QCOMPARE(title->text(), QStringLiteral("Show"));
    auto *files = m_view->findChild<QTreeView *>(QStringLiteral("fileListView"));
    QCOMPARE(files->model()->rowCount(), 3);
}

void tst_UploadView::removingFilesAndTheLastFile()
{
    dropAndWait({ path(QStringLiteral("Show")), path(QStringLiteral("movie.mp4")) }, 2);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    auto *files = m_view->findChild<QTreeView *>(QStringLiteral("fileListView"));
    auto removeButton = [files](int row) {
        return files->indexWidget(files->model()->index(row, 0))
            ->findChild<QPushButton *>(QStringLiteral("fileRemoveButton"));
    };

    removeButton(1)->click();
    QCOMPARE(files->model()->rowCount(), 2);
    QCOMPARE(entry(0)->files.size(), 2);
    QCOMPARE(entry(0)->files.at(1)->name, QStringLiteral("ep2.mp4"));
    removeButton(0)->click();
    removeButton(0)->click();

    QCOMPARE(rows(), 1);
    QCOMPARE(entry(0)->path, path(QStringLiteral("movie.mp4")));
    QVERIFY(m_alerts->texts().isEmpty());
}

void tst_UploadView::fileRowsOfALargeEntryComeWithTheirWidgetsIntoView()
{
    dropAndWait({ path(QStringLiteral("Season")) }, 1);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    auto *files = m_view->findChild<QTreeView *>(QStringLiteral("fileListView"));
    auto *model = files->model();
    QCOMPARE(model->rowCount(), 60);
    auto nameCell = [files, model](int row) {
        return qobject_cast<FileTitleView *>(files->indexWidget(model->index(row, 0)));
    };
    QVERIFY(nameCell(0));
    QCOMPARE(nameCell(0)->title(), QStringLiteral("e00.mp4"));

    files->scrollToBottom();
    QTRY_VERIFY(nameCell(59));
    QCOMPARE(nameCell(59)->title(), QStringLiteral("e59.mp4"));
    nameCell(59)->findChild<QPushButton *>(QStringLiteral("fileRemoveButton"))->click();

    QCOMPARE(model->rowCount(), 59);
    QCOMPARE(entry(0)->files.size(), 59);
    QCOMPARE(entry(0)->files.last()->name, QStringLiteral("e58.mp4"));
    QVERIFY(nameCell(58));
}

void tst_UploadView::contentRowWidgetsFollowTheViewAndKeepTheSelection()
{
    QStringList paths;
    for (int i = 0; i < 60; ++i)
        paths << path(QStringLiteral("Season/e%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
    dropAndWait(paths, 60);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    QVERIFY(titleView(0));
    QVERIFY(!titleView(59));
    titleView(0)->setChecked(false);

    m_list->scrollToBottom();
    QTRY_VERIFY(titleView(59));
    QTRY_VERIFY(!titleView(0));
    QCOMPARE(titleView(59)->title(), QStringLiteral("e59"));
    QVERIFY(qobject_cast<CategoryComboBox *>(cell(59, 1)));
    QVERIFY(qobject_cast<CustomCheckBox *>(cell(59, 3)));
    QVERIFY(titleView(59)->isChecked());

    // Select all with the first row unchecked and out of view checks it too.
    m_view->findChild<QPushButton *>(QStringLiteral("contentListAllSelectButton"))->click();
    m_list->scrollToTop();
    QTRY_VERIFY(titleView(0));
    QVERIFY(titleView(0)->isChecked());
    m_view->findChild<QPushButton *>(QStringLiteral("contentListAllSelectButton"))->click();
    QVERIFY(!titleView(0)->isChecked());
    m_list->scrollToBottom();
    QTRY_VERIFY(titleView(59));
    QVERIFY(!titleView(59)->isChecked());
}

void tst_UploadView::editsSurviveARowSwitch()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);
    QTRY_COMPARE(m_list->currentIndex().row(), 0);
    auto *title
        = m_view->detailEditor()->findChild<QLineEdit *>(QStringLiteral("contentTitleEdit"));
    title->setText(QStringLiteral("  새   영화 제목입니다 두번째  "));

    m_list->setCurrentIndex(m_model->index(1, 0));
    QCOMPARE(title->text(), QStringLiteral("Show"));
    m_list->setCurrentIndex(m_model->index(0, 0));

    QCOMPARE(entry(0)->title, QStringLiteral("새 영화 제목입니다 두번째"));
    QCOMPARE(title->text(), entry(0)->title);
    QCOMPARE(titleView(0)->title(), entry(0)->title);
    // Leaving the second entry saved its too short title: refused, and said so.
    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("게시물 제목은 10자 이상 입니다.") });
    QCOMPARE(entry(1)->title, QStringLiteral("Show"));
}

void tst_UploadView::mainCategoryReloadsTheSubBox()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")), path(QStringLiteral("Show")) }, 2);
    auto *main = qobject_cast<CategoryComboBox *>(cell(1, 1));
    auto *sub = qobject_cast<CategoryComboBox *>(cell(1, 2));
    auto *adult = qobject_cast<CustomCheckBox *>(cell(1, 3));

    main->setCurrentIndex(main->findText(QStringLiteral("드라마")));
    QCOMPARE(sub->currentText(), QStringLiteral("한국드라마"));
    QCOMPARE(entry(1)->mainCateName, QStringLiteral("드라마"));
    QCOMPARE(entry(1)->mainCateCode, QStringLiteral("02"));
    QCOMPARE(entry(1)->subCateName, QStringLiteral("한국드라마"));
    QCOMPARE(entry(1)->subCateCode, QStringLiteral("0201"));
    QCOMPARE(entry(0)->mainCateName, QStringLiteral("영화"));

    main->setCurrentIndex(main->findText(QStringLiteral("성인")));
    QVERIFY(adult->checkBox()->isChecked() && !adult->isEnabled());
    QVERIFY(entry(1)->isAdult);
    main->setCurrentIndex(main->findText(QStringLiteral("영화")));
    QVERIFY(adult->isEnabled());
    QVERIFY(adult->checkBox()->isChecked());
    QCOMPARE(entry(1)->subCateName, QStringLiteral("최신/미개봉"));
}

void tst_UploadView::wheelDoesNotChangeARowBox()
{
    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);
    auto *main = qobject_cast<CategoryComboBox *>(cell(0, 1));
    const QString before = main->currentText();
    QWheelEvent wheel(QPointF(5, 5), main->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(main, &wheel);
    QCOMPARE(main->currentText(), before);
    QCOMPARE(entry(0)->mainCateName, before);
}

// A click on the category text opens the list, under the box and as wide
// as its widest entry, for a row's box and for a plain box as the default
// setup view has them.
void tst_UploadView::categoryListsOpenUnderTheirBox()
{
    QSettings().setValue(QStringLiteral("main_cate"), QStringLiteral("드라마"));
    dropAndWait({ path(QStringLiteral("movie.mp4")) }, 1);
    CategoryComboBox plain(m_view);
    plain.setGeometry(20, 20, 132, 28);
    plain.reloadSubCategories(QStringLiteral("드라마"), QString());
    plain.show();
    for (CategoryComboBox *box : { qobject_cast<CategoryComboBox *>(cell(0, 2)), &plain }) {
        QVERIFY(box);
        QVERIFY(box->findText(QStringLiteral("중국/대만드라마")) >= 0);
        QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QWidget *popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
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
        QTRY_VERIFY(!popup->isVisible());
    }
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_UploadView)
#include "tst_uploadview.moc"
