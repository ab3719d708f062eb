/*
 * Drives ImageUploadDialog as a user would, by drops, clicks and keys, and checks what becomes
 * visible: listed names, hint label, thumbnails, alerts and requests that reach the simulated
 * site. Small helpers find the dialog's widgets and read its model, so the tests depend on object
 * names and on one item data role. The site fixture, its login and a folder of picture files are
 * shared by the whole run, while init() wipes recorded requests and settings before each test.
 * Tests that call exec() queue their clicks first, because exec() blocks until the dialog closes.
 */
#include "data/settingskeys.h"
#include "editor/imagelistview.h"
#include "editor/imageuploaddialog.h"
#include "site/wwcontrolfactory.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Constructed before main() runs, so it is in place before the application object and the settings
// store.
IsolatedHome home;
const QByteArray imagePath = "/editor/insert_imageNew.php";
const QColor inside(0, 160, 0);
const QColor outside(220, 0, 0);

// Both the type and the object name must match, otherwise findChild() gives null. Callers use the
// result unchecked, so renaming a widget in the dialog means changing the name here too.
template <typename T> T *part(ImageUploadDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

ImageListView *listOf(ImageUploadDialog &dialog)
{
    return dialog.findChild<ImageListView *>();
}

QStandardItemModel *modelOf(ImageUploadDialog &dialog)
{
    return qobject_cast<QStandardItemModel *>(listOf(dialog)->model());
}

// Reads each row's file path from the role Qt::UserRole + 2 and keeps only the file name, so
// expectations need not know the temporary folder. The result is in row order, which is what the
// reordering tests compare.
QStringList listedNames(ImageUploadDialog &dialog)
{
    QStringList names;
    QStandardItemModel *model = modelOf(dialog);
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(QFileInfo(model->item(row)->data(Qt::UserRole + 2).toString()).fileName());
    return names;
}

// isVisible() is true only when the parents are shown as well, so a test must show the dialog
// before asking.
bool hintShown(ImageUploadDialog &dialog)
{
    return part<QLabel>(dialog, "imageListEmptyLabel")->isVisible();
}

// Sends the enter and the drop straight to the dialog. sendEvent() returns only after the event is
// handled, so the mime data on the stack outlives both uses.
void dropFiles(ImageUploadDialog &dialog, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = dialog.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    // A failure here leaves only this helper, without sending the drop; the calling test still
    // runs on. A drag holding nothing but a text file must be accepted too, since one
    // droppedFiles() row drops exactly that.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
}

// Moves the selected thumbnail as dropping it at a point of the list does.
// (Outside a real drag, Qt hands drop events to no one.)
void dragSelectedTo(ImageListView *list, const QPoint &at)
{
    // indexAt() gives an invalid index for a point on no item; dropBesideAllItemsDoesNothing()
    // relies on that.
    list->moveSelectedRowTo(list->indexAt(at));
}

// The picture's target region in one colour, the rest in another, so a
// thumbnail cut from anywhere else shows the other colour at its edges.
QImage banded(const QSize &size, const QRect &region)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(outside);
    // QRect's bottom() and right() are the last pixels inside, hence <=. The region (133, 0, 134,
    // 100) fills x 133 to 266 and y 0 to 99.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            image.setPixelColor(x, y, inside);
    return image;
}

// Returns the digits between the quotes, so width="220" gives 220. A tag without the attribute
// gives 0, because the empty capture converts to 0.
int numberAfter(const QString &tag, const char *attribute)
{
    const QRegularExpression pattern(QStringLiteral("%1=\"(\\d+)\"").arg(QLatin1String(attribute)));
    return pattern.match(tag).captured(1).toInt();
}

} // namespace

// The picture attach dialog: what it accepts, the thumbnails, the order the
// user arranges, and the uploads to sitesim in that order.
class tst_ImageUploadDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() and cleanupTestCase() run once, init()
    // before every test function and data row, and a slot ending in _data fills the table for its
    // namesake.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sizeLimit_data();
    void sizeLimit();
    void droppedFiles_data();
    void droppedFiles();
    void centreCrop_data();
    void centreCrop();
    void moveButtons_data();
    void moveButtons();
    void deletingTheLastPictureShowsTheHint();
    void uploadsInTheArrangedOrder();
    void dropBesideAllItemsDoesNothing();
    void registeringNothingAccepts();
    void secondClickDuringTheUploadsUploadsNothingMore();
    void closeAndEscapeReject();
    void fileDialogStartsInTheLastFolder();

private:
    QString picture(const QString &name, const QSize &size);

    // Owned by this class: created in initTestCase() and deleted in cleanupTestCase().
    SiteFixture *m_site = nullptr;
    // Shared by all tests, which reuse names such as a.png, so each test writes its files anew
    // before using them.
    QTemporaryDir m_files;
};

void tst_ImageUploadDialog::initTestCase()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    QVERIFY(m_files.isValid());
    // fileDialogStartsInTheLastFolder() expects the first file dialog to open here, so the folder
    // has to exist.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    QString nickname;
    QString message;
    QVERIFY(wwControlFactory::instance()->defaultControl()->login(
        QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
}

void tst_ImageUploadDialog::init()
{
    // Request counts start from zero in each test, and a picture folder remembered by one test
    // cannot become the starting folder in another.
    m_site->server().clearRequests();
    QSettings().clear();
}

void tst_ImageUploadDialog::cleanupTestCase()
{
    delete m_site;
}

// Writes a plain blue picture and returns its path, or an empty string when saving fails.
QString tst_ImageUploadDialog::picture(const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = m_files.filePath(name);
    // The format is named outright instead of being left to the file name: the first three letters
    // of the suffix in lower case, so "jpgx" is written as jpg. Qt reads GIF but cannot write it,
    // so a .gif name gets PNG data.
    const QByteArray format = QFileInfo(name).suffix().toLower() == QLatin1String("gif")
        ? QByteArray("png")
        : QFileInfo(name).suffix().left(3).toLower().toLatin1();
    return image.save(path, format.constData()) ? path : QString();
}

void tst_ImageUploadDialog::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // 5 * 1024 * 1024 = 5242880, so exactly 5 MB still passes and one byte more is refused. The
    // qint64 casts are needed because the streamed type must match the column's.
    QTest::newRow("5 242 880 bytes") << qint64(5242880) << true;
    QTest::newRow("5 242 881 bytes") << qint64(5242881) << false;
}

void tst_ImageUploadDialog::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    // A real picture, padded behind its end to the size.
    const QString path = picture(QStringLiteral("large.png"), QSize(64, 48));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(size));
    file.close();

    AlertCatcher alerts;
    ImageUploadDialog dialog;
    dialog.show();
    dialog.addImage(path);
    // Shows that a refused file does not stop later ones, and gives the list a first item in both
    // rows for the text check at the end.
    dialog.addImage(picture(QStringLiteral("small.png"), QSize(20, 20)));
    QStringList listed { QStringLiteral("small.png") };
    if (accepted) {
        listed.prepend(QStringLiteral("large.png"));
        QVERIFY(alerts.texts().isEmpty());
    } else {
        QCOMPARE(alerts.texts(),
            QStringList {
                QStringLiteral("파일: large.png\n이미지 파일 용량이 5MB를 초과 하였습니다.") });
    }
    QCOMPARE(listedNames(dialog), listed);
    QVERIFY(modelOf(dialog)->item(0)->text().isEmpty());
}

void tst_ImageUploadDialog::droppedFiles_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("upper-case suffix")
        << QStringList { "photo.JPG" } << QStringList { "photo.JPG" };
    // Pins down that a suffix only has to contain a known type, not equal one.
    QTest::newRow("suffix that contains a type")
        << QStringList { "x.jpgx" } << QStringList { "x.jpgx" };
    QTest::newRow("text file ignored, the others kept in order") << QStringList { "b.gif",
        "notes.txt", "a.jpeg", "c.PNG" } << QStringList { "b.gif", "a.jpeg", "c.PNG" };
    QTest::newRow("only a text file") << QStringList { "notes.txt" } << QStringList();
}

void tst_ImageUploadDialog::droppedFiles()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, added);
    QList<QUrl> urls;
    for (const QString &name : qAsConst(dropped)) {
        // Closed at the end of each turn of the loop, so the content is on disk before the drop.
        QFile file(m_files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The picture files are empty, so what decides here is the name, not whether the content
        // can be decoded.
        file.write(name.endsWith(QLatin1String(".txt")) ? "text" : "");
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    ImageUploadDialog dialog;
    dialog.show();
    QVERIFY(hintShown(dialog));
    dropFiles(dialog, urls);
    QCOMPARE(listedNames(dialog), added);
    QCOMPARE(hintShown(dialog), added.isEmpty());
}

void tst_ImageUploadDialog::centreCrop_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("region");
    // The thumbnail is 172 x 128. At height 100 that shape is 100 * 172 / 128 = 134 wide, starting
    // at (400 - 134) / 2 = 133. The tall picture keeps 100 * 128 / 172 = 74 rows from (400 - 74) /
    // 2 = 163. The third size is exactly twice the thumbnail.
    QTest::newRow("wide: centre 134 x 100") << QSize(400, 100) << QRect(133, 0, 134, 100);
    QTest::newRow("tall: centre 100 x 74") << QSize(100, 400) << QRect(0, 163, 100, 74);
    QTest::newRow("thumbnail proportions: all of it") << QSize(344, 256) << QRect(0, 0, 344, 256);
}

void tst_ImageUploadDialog::centreCrop()
{
    QFETCH(QSize, size);
    QFETCH(QRect, region);
    const QString path = m_files.filePath(QStringLiteral("banded.png"));
    QVERIFY(banded(size, region).save(path));
    ImageUploadDialog dialog;
    auto *hint = part<QLabel>(dialog, "imageListEmptyLabel");
    // isHidden() reads the label's own state, which works although this dialog is never shown;
    // isVisible() would be false throughout.
    QVERIFY(!hint->isHidden());
    dialog.addImage(path);
    QVERIFY(hint->isHidden());
    // An icon may return a smaller pixmap than asked for, but does not enlarge one, so the size
    // check also proves that the dialog scaled the 134 x 100 cut up.
    const QImage thumbnail = modelOf(dialog)->item(0)->icon().pixmap(QSize(172, 128)).toImage();
    QCOMPARE(thumbnail.size(), QSize(172, 128));
    for (const QPoint &at :
        { QPoint(0, 0), QPoint(171, 0), QPoint(0, 127), QPoint(171, 127), QPoint(86, 64) })
        QCOMPARE(thumbnail.pixelColor(at), inside);
}

void tst_ImageUploadDialog::moveButtons_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    // Up needs a row above the current one and down a row below it: with three pictures and row 1
    // current both are enabled, with two and row 1 only up. A current of -1 stands for no current
    // picture.
    QTest::newRow("empty") << 0 << -1 << false << false;
    QTest::newRow("one picture") << 1 << 0 << false << false;
    QTest::newRow("first of two") << 2 << 0 << false << true;
    QTest::newRow("last of two") << 2 << 1 << true << false;
    QTest::newRow("middle of three") << 3 << 1 << true << true;
    QTest::newRow("three, none current") << 3 << -1 << false << false;
}

void tst_ImageUploadDialog::moveButtons()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(bool, up);
    QFETCH(bool, down);
    ImageUploadDialog dialog;
    auto *upButton = part<QPushButton>(dialog, "imageListUpButton");
    auto *downButton = part<QPushButton>(dialog, "imageListDownButton");
    QVERIFY(!upButton->isEnabled());
    QVERIFY(!downButton->isEnabled());
    const QString path = picture(QStringLiteral("p.png"), QSize(30, 20));
    // The same file is added repeatedly, so the list has to keep duplicates for the rows with
    // several pictures.
    for (int i = 0; i < count; ++i)
        dialog.addImage(path);
    // Row -1 yields an invalid index, which clears the current item.
    listOf(dialog)->setCurrentIndex(modelOf(dialog)->index(current, 0));
    QCOMPARE(upButton->isEnabled(), up);
    QCOMPARE(downButton->isEnabled(), down);
}

void tst_ImageUploadDialog::deletingTheLastPictureShowsTheHint()
{
    ImageUploadDialog dialog;
    dialog.show();
    dropFiles(dialog,
        { QUrl::fromLocalFile(picture(QStringLiteral("a.png"), QSize(30, 20))),
            QUrl::fromLocalFile(picture(QStringLiteral("b.png"), QSize(30, 20))) });
    QVERIFY(!hintShown(dialog));
    auto *deleteButton = part<QPushButton>(dialog, "imageUploadDelButton");
    // Nothing is current yet, as adding pictures selects none, so this click must delete nothing.
    deleteButton->click();
    QCOMPARE(listedNames(dialog).size(), 2);

    ImageListView *list = listOf(dialog);
    list->setCurrentIndex(modelOf(dialog)->index(0, 0));
    deleteButton->click();
    QCOMPARE(listedNames(dialog), QStringList { QStringLiteral("b.png") });
    QVERIFY(!hintShown(dialog));
    // Chosen again explicitly, so the test does not depend on what becomes current after a
    // deletion.
    list->setCurrentIndex(modelOf(dialog)->index(0, 0));
    deleteButton->click();
    QVERIFY(listedNames(dialog).isEmpty());
    QVERIFY(hintShown(dialog));
    QVERIFY(!part<QPushButton>(dialog, "imageListUpButton")->isEnabled());
}

void tst_ImageUploadDialog::uploadsInTheArrangedOrder()
{
    ImageUploadDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The widths tell the pictures apart in the returned tags.
    dialog.addImage(picture(QStringLiteral("a.png"), QSize(210, 100)));
    dialog.addImage(picture(QStringLiteral("b.jpg"), QSize(220, 100)));
    dialog.addImage(picture(QStringLiteral("c.png"), QSize(230, 100)));
    ImageListView *list = listOf(dialog);
    QStandardItemModel *model = modelOf(dialog);

    // From a, b, c: moving c up gives a, c, b, then moving a down gives c, a, b. The current row
    // is 1 both times because it follows the moved picture.
    list->setCurrentIndex(model->index(2, 0));
    part<QPushButton>(dialog, "imageListUpButton")->click();
    QCOMPARE(listedNames(dialog), QStringList({ "a.png", "c.png", "b.jpg" }));
    QCOMPARE(list->currentIndex().row(), 1);
    list->setCurrentIndex(model->index(0, 0));
    part<QPushButton>(dialog, "imageListDownButton")->click();
    QCOMPARE(listedNames(dialog), QStringList({ "c.png", "a.png", "b.jpg" }));
    QCOMPARE(list->currentIndex().row(), 1);

    // Dragging the last picture onto the first puts it in the first place.
    list->setCurrentIndex(model->index(2, 0));
    dragSelectedTo(list, list->visualRect(model->index(0, 0)).center());
    QCOMPARE(listedNames(dialog), QStringList({ "b.jpg", "c.png", "a.png" }));
    QCOMPARE(list->currentIndex().row(), 0);

    // Queued before exec(), whose event loop then runs the click.
    QTimer::singleShot(0, &dialog,
        [&dialog] { part<QPushButton>(dialog, "imageUploadRegistrationButton")->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QStringList uploaded;
    // Requests come in order of arrival. The sent file name may carry a path with backslashes; the
    // last section is the bare name, or the whole text if there is no backslash.
    for (const sitesim::Request &request : m_site->server().requests(imagePath))
        uploaded.append(
            QString::fromUtf8(request.part("AttachFile")->fileName).section(QLatin1Char('\\'), -1));
    QCOMPARE(uploaded, QStringList({ "b.jpg", "c.png", "a.png" }));
    const QStringList tags = dialog.imageTags();
    QCOMPARE(tags.size(), 3);
    // Widths 220, 230, 210 belong to b, c, a, so the tags follow the upload order.
    QCOMPARE(QList<int>({ numberAfter(tags.at(0), "width"), numberAfter(tags.at(1), "width"),
                 numberAfter(tags.at(2), "width") }),
        QList<int>({ 220, 230, 210 }));
    QCOMPARE(model->rowCount(), 0);
}

void tst_ImageUploadDialog::dropBesideAllItemsDoesNothing()
{
    ImageUploadDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.addImage(picture(QStringLiteral("a.png"), QSize(30, 20)));
    dialog.addImage(picture(QStringLiteral("b.png"), QSize(30, 20)));
    ImageListView *list = listOf(dialog);
    list->setCurrentIndex(modelOf(dialog)->index(0, 0));
    // Two small thumbnails leave this corner free. With the first picture selected, a move to the
    // end would show up as b, a.
    dragSelectedTo(list, list->viewport()->rect().bottomRight() - QPoint(2, 2));
    QCOMPARE(listedNames(dialog), QStringList({ "a.png", "b.png" }));
}

void tst_ImageUploadDialog::registeringNothingAccepts()
{
    ImageUploadDialog dialog;
    QTimer::singleShot(0, &dialog,
        [&dialog] { part<QPushButton>(dialog, "imageUploadRegistrationButton")->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(dialog.imageTags().isEmpty());
    QVERIFY(m_site->server().requests(imagePath).isEmpty());
}

void tst_ImageUploadDialog::secondClickDuringTheUploadsUploadsNothingMore()
{
    // A slow picture host: the second click comes while the first upload waits.
    sitesim::Answer slow
        = sitesim::Answer::text("<html><body>http://h/1.png^a^1x1x30x20</body></html>");
    // The delay holds the first upload open long enough for the second click.
    slow.delayMs = 300;
    m_site->server().answer(imagePath, slow);
    ImageUploadDialog dialog;
    dialog.addImage(picture(QStringLiteral("a.png"), QSize(30, 20)));
    dialog.addImage(picture(QStringLiteral("b.png"), QSize(30, 20)));
    auto *registration = part<QPushButton>(dialog, "imageUploadRegistrationButton");
    // The inner timer is queued before the first click, so that it can fire while that click is
    // still busy uploading. It waits until the site has one request, then clicks again.
    QTimer::singleShot(0, &dialog, [registration, this] {
        QTimer::singleShot(0, registration, [registration, this] {
            QTRY_COMPARE(m_site->server().requests(imagePath).size(), 1);
            registration->click();
        });
        registration->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    m_site->server().unscript(imagePath);
    // One request for each picture; a second round started by the extra click would raise the
    // count.
    QCOMPARE(m_site->server().requests(imagePath).size(), 2);
    QCOMPARE(dialog.imageTags().size(), 2);
}

void tst_ImageUploadDialog::closeAndEscapeReject()
{
    for (const bool escape : { false, true }) {
        ImageUploadDialog dialog;
        dialog.addImage(picture(QStringLiteral("a.png"), QSize(30, 20)));
        QTimer::singleShot(0, &dialog, [&dialog, escape] {
            // The key press needs an active window. If it never becomes active, -1 ends exec()
            // with a result that is neither Accepted nor Rejected, so the test fails instead of
            // hanging.
            if (!QTest::qWaitForWindowActive(&dialog))
                return dialog.done(-1);
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                part<QPushButton>(dialog, "imageUploadCloseButton")->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.imageTags().isEmpty());
        QVERIFY(dialog.windowHandle()->flags() & Qt::FramelessWindowHint);
    }
    QVERIFY(m_site->server().requests(imagePath).isEmpty());
}

void tst_ImageUploadDialog::fileDialogStartsInTheLastFolder()
{
    QDir root(m_files.path());
    QVERIFY(root.mkpath(QStringLiteral("chosen")));
    const QString folder = root.filePath(QStringLiteral("chosen"));
    for (const char *name : { "one.png", "two.png" })
        QVERIFY(QImage(QSize(30, 20), QImage::Format_RGB32)
                    .save(QDir(folder).filePath(QLatin1String(name))));

    // The first time in the download folder; it chooses two files elsewhere.
    QStringList openedIn;
    // The click on the add button blocks while the file dialog is open, so a repeating timer looks
    // for that dialog and answers it from inside its event loop. Ticks without an active file
    // dialog do nothing.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files)
            return;
        openedIn.append(files->directory().absolutePath());
        // The folder is set before the names, which are relative to it. Quoting each name is how
        // QFileDialog takes several files in its name field.
        files->setDirectory(folder);
        files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"one.png\" \"two.png\""));
        // Queued, so the dialog closes only after this handler has returned.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    });
    answer.start(20);
    ImageUploadDialog dialog;
    dialog.show();
    part<QPushButton>(dialog, "imageUploadAddButton")->click();
    QCOMPARE(listedNames(dialog), QStringList({ "one.png", "two.png" }));
    QVERIFY(!hintShown(dialog));
    QCOMPARE(SettingsKeys::imagePath.read(), folder);

    // The same timer answers this second dialog, so openedIn ends with two entries: the download
    // folder, then the remembered one.
    part<QPushButton>(dialog, "imageUploadAddButton")->click();
    QCOMPARE(openedIn,
        QStringList({ QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                          .absolutePath(),
            folder }));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Comes before the tests, because init() already works on the default QSettings.
    initSettingsStore();
    tst_ImageUploadDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imageuploaddialog.moc"
