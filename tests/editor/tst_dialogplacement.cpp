// Where the program's dialogs open, under openbox on a display of the test's
// own (XVFB_SCREEN and QT_SCALE_FACTOR set by the test's entry), with the
// program's look: centred on the window they are opened from, wherever that
// window was moved, inside the screen's available area, and small enough for
// it with every control whole. Positions are the display server's, with the
// frame openbox draws around a dialog that keeps one (the file dialog).
#include "app/startup.h"
#include "data/contentdata.h"
#include "editor/extractsnapshotdialog.h"
#include "editor/imageuploaddialog.h"
#include "editor/postersearchdialog.h"
#include "frame/customalertdialog.h"
#include "frame/dialogplacement.h"
#include "frame/filedialogfit.h"
#include "frame/framelesswindowsmanager.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/recttext.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginesandbox.h"
#include "tests/common/windowmanager.h"
#include "tests/common/xwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// A dialog of the kind under test, made for the window it is opened from.
using DialogMaker = std::function<QDialog *(QWidget *anchor)>;

QRect inDevicePixels(const QRect &rect, qreal ratio)
{
    return QRect(qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
        qRound(rect.height() * ratio));
}

// The centre the dialog must have: the anchor's, moved just far enough that
// a dialog of this size stays inside the area; the area's top-left corner
// holds a dialog larger than the area.
QPoint expectedCentre(const QRect &anchor, const QSize &size, const QRect &area)
{
    const auto axis = [](int centre, int half, int low, int high) {
        return qMax(low + half, qMin(centre, high - half));
    };
    const QPoint centre(anchor.x() + anchor.width() / 2, anchor.y() + anchor.height() / 2);
    return QPoint(axis(centre.x(), size.width() / 2, area.left(), area.left() + area.width()),
        axis(centre.y(), size.height() / 2, area.top(), area.top() + area.height()));
}

QPoint centreOf(const QRect &rect)
{
    return QPoint(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
}

// The control lies whole inside each of its parents up to the dialog: no
// parent cuts it off.
bool wholeInside(const QWidget *control, const QWidget *dialog)
{
    const QRect rect(control->mapTo(dialog, QPoint()), control->size());
    for (const QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        if (!QRect(parent->mapTo(dialog, QPoint()), parent->size()).contains(rect))
            return false;
        if (parent == dialog)
            break;
    }
    return true;
}

// The row of the file in the file dialog's list, once the list has read it.
QModelIndex rowOf(const QTreeView *view, const QString &name)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (index.data().toString() == name)
            return index;
    }
    return QModelIndex();
}

} // namespace

Q_DECLARE_METATYPE(DialogMaker)

class tst_DialogPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void centredInsideKeepsADialogOnTheArea_data();
    void centredInsideKeepsADialogOnTheArea();
    void dialogOpensOnItsWindow_data();
    void dialogOpensOnItsWindow();
    void dialogFitsItsScreen_data();
    void dialogFitsItsScreen();
    void fileDialogShowsItsColumns();

private:
    QRect available() const { return m_anchor->screen()->availableGeometry(); }
    qreal ratio() const { return m_anchor->devicePixelRatioF(); }
    void moveAnchor(const QRect &geometry);

    std::unique_ptr<SiteFixture> m_site;
    std::unique_ptr<QWidget> m_anchor;
};

void tst_DialogPlacement::initTestCase()
{
    // The poster dialog's preview loads from the site.
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    // Frameless like the main window the dialogs are opened from.
    m_anchor = std::make_unique<QWidget>();
    m_anchor->setWindowTitle(QStringLiteral("anchor"));
    m_anchor->createWinId();
    FramelessWindowsManager::addWindow(m_anchor->windowHandle());
    m_anchor->resize(available().size().boundedTo(QSize(800, 500)));
    m_anchor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_anchor.get()));
}

void tst_DialogPlacement::cleanupTestCase()
{
    m_anchor.reset();
    m_site.reset();
}

void tst_DialogPlacement::centredInsideKeepsADialogOnTheArea_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 30, 1000, 700);
    QTest::newRow("centred on the anchor")
        << QSize(200, 100) << QRect(100, 130, 600, 400) << QRect(300, 280, 200, 100);
    QTest::newRow("odd sizes round towards the top-left")
        << QSize(201, 101) << QRect(100, 130, 600, 400) << QRect(299, 279, 201, 101);
    QTest::newRow("anchor past the right and bottom")
        << QSize(200, 100) << QRect(900, 650, 600, 400) << QRect(800, 630, 200, 100);
    QTest::newRow("anchor past the left and top")
        << QSize(200, 100) << QRect(-500, -300, 600, 400) << QRect(0, 30, 200, 100);
    QTest::newRow("larger than the area keeps its top-left inside")
        << QSize(1200, 800) << QRect(100, 130, 600, 400) << QRect(0, 30, 1200, 800);
    QTest::newRow("area not at the origin")
        << QSize(200, 100) << QRect(1920, 0, 600, 400) << QRect(800, 150, 200, 100);
}

// The rule alone, with no display: centred, then moved inside the area.
void tst_DialogPlacement::centredInsideKeepsADialogOnTheArea()
{
    QFETCH(QSize, size);
    QFETCH(QRect, anchor);
    QFETCH(QRect, expected);
    QCOMPARE(DialogPlacement::centredInside(size, anchor, QRect(0, 30, 1000, 700)), expected);
}

void tst_DialogPlacement::moveAnchor(const QRect &geometry)
{
    m_anchor->setGeometry(geometry);
    const QRect wanted = inDevicePixels(geometry, ratio());
    QTRY_COMPARE(XWindows::frameOnScreen(quint32(m_anchor->winId())), wanted);
    // Qt's record of the anchor follows the display server's.
    QTRY_COMPARE(m_anchor->frameGeometry(), geometry);
    m_anchor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_anchor.get()));
}

void tst_DialogPlacement::dialogOpensOnItsWindow_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("screen");

    const QList<QPair<const char *, DialogMaker>> kinds = {
        { "alert",
            [](QWidget *) {
                auto *alert = new CustomAlertDialog;
                alert->setAlertText(QStringLiteral("선택된 목록을 삭제하시겠습니까?"));
                alert->adjustSize();
                alert->setFixedSize(alert->size());
                return alert;
            } },
        { "picture", [](QWidget *) { return new ImageUploadDialog; } },
        { "snapshot",
            [](QWidget *) {
                return new ExtractSnapshotDialog(QSharedPointer<CONTENT_DATA>::create(), 1);
            } },
        { "file",
            [](QWidget *) {
                auto *dialog = new QFileDialog(nullptr, QStringLiteral("파일을 선택해주세요"));
                dialog->setOption(QFileDialog::DontUseNativeDialog);
                FileDialogFit::fitAndPlaceAtEveryShow(dialog);
                return dialog;
            } },
        // The one dialog made with a parent, as the upload view's scan does.
        { "progress",
            [](QWidget *anchor) {
                auto *dialog = new QProgressDialog(anchor);
                dialog->setLabelText(QStringLiteral("파일 찾기"));
                DialogPlacement::placeAtEveryShow(dialog);
                return dialog;
            } },
    };
    // Where the anchor is put, as a share of the room the area leaves around
    // it: the centre, off-centre towards the top-left, and partly past the
    // area's right and bottom edges.
    const QList<QPair<const char *, QPoint>> places = {
        { "centred", QPoint(50, 50) },
        { "off centre", QPoint(5, 10) },
        { "past the right and bottom", QPoint(150, 140) },
    };
    // On a display of two screens (the test's entry with two), the anchor
    // is put on the second one too: its dialogs follow it there.
    for (const auto &kind : kinds) {
        for (const auto &place : places) {
            QTest::addRow("%s, %s", kind.first, place.first) << kind.second << place.second << 0;
            if (QGuiApplication::screens().size() > 1)
                QTest::addRow("%s, %s, second screen", kind.first, place.first)
                    << kind.second << place.second << 1;
        }
    }
}

void tst_DialogPlacement::dialogOpensOnItsWindow()
{
    QFETCH(DialogMaker, make);
    QFETCH(QPoint, offset);
    QFETCH(int, screen);

    QScreen *onScreen = QGuiApplication::screens().at(screen);
    const QRect area = onScreen->availableGeometry();
    const QSize room = area.size() - m_anchor->size();
    const QRect anchor(
        area.topLeft() + QPoint(room.width() * offset.x() / 100, room.height() * offset.y() / 100),
        m_anchor->size());
    moveAnchor(anchor);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(m_anchor->screen(), onScreen);

    std::unique_ptr<QDialog> dialog(make(m_anchor.get()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // As Qt has it: the screen decides the dialog's scale.
    QTRY_COMPARE(dialog->screen()->name(), m_anchor->screen()->name());

    const QRect deviceArea = inDevicePixels(area, ratio());
    const QRect deviceAnchor = XWindows::frameOnScreen(quint32(m_anchor->winId()));
    const auto placed = [&] {
        const QRect frame = XWindows::frameOnScreen(quint32(dialog->winId()));
        const QPoint error
            = centreOf(frame) - expectedCentre(deviceAnchor, frame.size(), deviceArea);
        // A pixel either way: halves of odd sizes, at scale 2 of odd device sizes.
        return deviceArea.contains(frame) && qAbs(error.x()) <= 2 && qAbs(error.y()) <= 2;
    };
    QTRY_VERIFY2(placed(),
        qPrintable(textOf(XWindows::frameOnScreen(quint32(dialog->winId())))
            + QStringLiteral(" for the anchor at ") + textOf(deviceAnchor) + QStringLiteral(" on ")
            + textOf(deviceArea)));
}

void tst_DialogPlacement::dialogFitsItsScreen_data()
{
    QTest::addColumn<DialogMaker>("make");
    QTest::newRow("picture") << DialogMaker([](QWidget *) { return new ImageUploadDialog; });
    QTest::newRow("poster") << DialogMaker([](QWidget *) { return new PosterSearchDialog; });
}

// The picture and poster dialogs are made 640 x 528: on a screen that holds
// that they keep it; on a smaller one (1366 x 768 at scale 2 leaves 683 x 384)
// they shrink to the available area, and every control stays whole.
void tst_DialogPlacement::dialogFitsItsScreen()
{
    QFETCH(DialogMaker, make);
    moveAnchor(
        QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft(), m_anchor->size()));
    if (QTest::currentTestFailed())
        return;
    std::unique_ptr<QDialog> dialog(make(m_anchor.get()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    const QRect area = available();
    QTRY_VERIFY2(area.contains(dialog->frameGeometry()),
        qPrintable(textOf(dialog->frameGeometry()) + QStringLiteral(" on ") + textOf(area)));
    const QSize made = QSize(640, 528).grownBy(dialog->contentsMargins());
    if (area.width() >= made.width() && area.height() >= made.height())
        QCOMPARE(dialog->size(), made);
    QStringList cut;
    for (const QWidget *control : dialog->findChildren<QWidget *>()) {
        const bool isControl = qobject_cast<const QAbstractButton *>(control)
            || qobject_cast<const QLineEdit *>(control);
        if (isControl && control->isVisibleTo(dialog.get()) && !wholeInside(control, dialog.get()))
            cut.append(control->objectName());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
}

// The file dialog at its opening size shows its size, type and date columns
// whole: each header's text and the texts of a 1.2 GB file's row, inside the
// list's width, and the dialog inside the area.
void tst_DialogPlacement::fileDialogShowsItsColumns()
{
    // Sparse files: the sizes without the bytes. 1.2 GB, and just under
    // 1024 MiB, the longest figure of a unit.
    const QList<QPair<QString, qint64>> files = {
        { QStringLiteral("바람의 정원 1부.mp4"), qint64(1288490189) },
        { QStringLiteral("바람의 정원 2부.mp4"), qint64(1073731461) },
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const auto &file : files) {
        QFile made(folder.filePath(file.first));
        QVERIFY(made.open(QIODevice::WriteOnly) && made.resize(file.second));
    }

    QFileDialog dialog(nullptr, QStringLiteral("파일을 선택해주세요"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FileDialogFit::fitAndPlaceAtEveryShow(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QTreeView *>();
    QVERIFY(view);
    QHeaderView *header = view->header();
    for (const auto &file : files) {
        QTRY_VERIFY(rowOf(view, file.first).isValid());
        const QModelIndex row = rowOf(view, file.first);
        QVERIFY(!row.siblingAtColumn(1).data().toString().isEmpty());
        for (int column = 1; column <= 3; ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            const QString what = header->model()->headerData(column, Qt::Horizontal).toString()
                + QStringLiteral(": ") + QString::number(header->sectionSize(column))
                + QStringLiteral(" for ") + cell.data().toString();
            QVERIFY2(
                header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(what));
            QVERIFY2(header->sectionSize(column) >= view->sizeHintForIndex(cell).width(),
                qPrintable(what));
        }
    }
    const int right = header->sectionViewportPosition(3) + header->sectionSize(3);
    QVERIFY2(right <= view->viewport()->width(),
        qPrintable(QString::number(right) + QStringLiteral(" past ")
            + QString::number(view->viewport()->width())));
    QTRY_VERIFY2(available().contains(dialog.frameGeometry()),
        qPrintable(textOf(dialog.frameGeometry()) + QStringLiteral(" on ") + textOf(available())));
}

int main(int argc, char *argv[])
{
    static IsolatedHome home;
    static WebEngineSandbox sandbox;
    // The window manager first: Qt reads the screen's work area from it.
    WindowManager windowManager;
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::prepareLook();
    // The file dialog's texts in Korean, as the program shows them.
    QTranslator korean;
    if (korean.load(QLocale(QLocale::Korean), QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&korean);
    tst_DialogPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogplacement.moc"
