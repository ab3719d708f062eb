#include "data/settingskeys.h"
#include "editor/extractsnapshotdialog.h"
#include "frame/busyindicator.h"
#include "frame/compositing.h"
#include "site/wwcontrolfactory.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/testfile.h"
#include "tests/common/testvideos.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <signal.h>

namespace {

// At namespace scope, so that it is constructed before the main() of QTEST_MAIN creates the
// application.
IsolatedHome home;
const QByteArray imagePath = "/editor/insert_imageNew.php";

QString withBackslashes(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Sorted by name, so that the result can be compared with a literal list, and with hidden files,
// so that a leftover dot file is noticed.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Lists folders as well as files. Without NoDotAndDotDot an emptied folder would still list two
// entries.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// Signal 0 delivers nothing and only asks whether the process can be signalled; ESRCH means that
// there is none. A process that has ended but has not been waited for still exists here, so true
// also means that it was reaped.
bool processGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Later tests build on what earlier
// ones leave: newProgramRunEmptiesFolders() needs the numbered folders of the runs before it.
class tst_ExtractSnapshotDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // First: no dialog of this run may have emptied the folders yet.
    void firstDialogEmptiesEarlierRuns();
    void formAndDefaults();
    void seenOverTheDesktop_data();
    void seenOverTheDesktop();
    void runsTakeTheNextNumbers();
    void collectedPictures_data();
    void collectedPictures();
    void hangingExtractorIsKilled();
    void outsideImageIsKept();
    void missingExtractorSkipsEveryVideo();
    void escapeAndCloseWaitForTheWorker();
    void picturesOfTheRealExtractor();
    // Last: it empties every earlier run.
    void newProgramRunEmptiesFolders();

private:
    QSharedPointer<CONTENT_DATA> entryOf(const QStringList &names) const;
    QStringList uploadedNames() const;
    QString base() const;
    QString fixture(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Owned: made in initTestCase() and deleted in cleanupTestCase(), so one server serves all the
    // tests.
    SiteFixture *m_site = nullptr;
    QString m_standIn;
    QString m_media;
};

void tst_ExtractSnapshotDialog::initTestCase()
{
    initSettingsStore();
    QVERIFY(m_dir.isValid());
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    QString nickname;
    QString message;
    QVERIFY(wwControlFactory::instance()->defaultControl()->login(
        QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));

    // Each still has its own size, from 41 x 31 for 1.jpg to 45 x 35 for 5.jpg, which is what the
    // tag pattern in collectedPictures() accepts.
    for (int i = 1; i <= 5; ++i) {
        QImage still(40 + i, 30 + i, QImage::Format_RGB32);
        still.fill(QColor::fromHsv(i * 60, 200, 200));
        QVERIFY(still.save(fixture(QStringLiteral("%1.jpg").arg(i)), "JPG"));
    }
    // outsideImageIsKept() checks that this file survives.
    QVERIFY(!writeTestFile(m_dir.path(), QStringLiteral("precious.txt"), "the user's own file")
                 .isEmpty());

    // It finds the fixtures beside itself.
    m_standIn = fixture(QStringLiteral("standinextractor.sh"));
    QVERIFY(QFile::copy(
        QStringLiteral(PAXENDO_SOURCE_DIR "/tests/editor/standinextractor.sh"), m_standIn));
    // A script needs read permission besides execute, because its interpreter has to open it.
    QVERIFY(QFile::setPermissions(m_standIn, QFile::ReadOwner | QFile::ExeOwner));

    // The stand-in never reads the videos: empty files with video names do.
    m_media = fixture(QStringLiteral("media"));
    for (const char *name : { "clip.mp4", "a.mp4", "b.mkv", "mixed.avi", "hang.mp4", "nojson.mp4",
             "noimage.wmv", "chatty.mov", "outside.mp4", "wait.mp4", "notes.txt", "cover.png" })
        QVERIFY(!writeTestFile(m_media, QLatin1String(name), QByteArray()).isEmpty());
    // The one real video, four seconds long, for picturesOfTheRealExtractor(), where the file is
    // actually decoded.
    TestVideo video;
    video.fileName = QStringLiteral("real.mp4");
    video.seconds = 4;
    QString error;
    QVERIFY2(makeTestVideos(m_media, { video }, &error), qPrintable(error));
}

void tst_ExtractSnapshotDialog::init()
{
    // Runs before each data row too, so uploadedNames() and calls.log tell of the current row
    // alone.
    m_site->server().clearRequests();
    QFile::remove(fixture(QStringLiteral("calls.log")));
}

void tst_ExtractSnapshotDialog::cleanupTestCase()
{
    delete m_site;
}

QString tst_ExtractSnapshotDialog::base() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QSharedPointer<CONTENT_DATA> tst_ExtractSnapshotDialog::entryOf(const QStringList &names) const
{
    auto entry = QSharedPointer<CONTENT_DATA>::create();
    // The order of the names is kept, and with it the order in which the videos are listed for the
    // dialog.
    for (const QString &name : names)
        entry->files.append(QDir(m_media).filePath(name), 0);
    return entry;
}

QStringList tst_ExtractSnapshotDialog::uploadedNames() const
{
    QStringList names;
    for (const sitesim::Request &request : m_site->server().requests(imagePath))
        for (const sitesim::Part &part : request.parts)
            if (part.name == "AttachFile")
                names.append(QString::fromUtf8(part.fileName));
    return names;
}

void tst_ExtractSnapshotDialog::firstDialogEmptiesEarlierRuns()
{
    const QString shot = base() + QStringLiteral("/shot");
    const QString stemp = base() + QStringLiteral("/stemp");
    // The seeds cover what a plain removal of files would miss: numbered subfolders with contents,
    // and below a hidden file directly in stemp.
    QVERIFY(QDir().mkpath(shot + QStringLiteral("/5")));
    QVERIFY(QDir().mkpath(stemp + QStringLiteral("/5")));
    QVERIFY(QFile::copy(fixture(QStringLiteral("1.jpg")), shot + QStringLiteral("/5/old.jpg")));
    QVERIFY(QFile::copy(fixture(QStringLiteral("2.jpg")), stemp + QStringLiteral("/5/left.jpg")));
    QVERIFY(QFile::copy(fixture(QStringLiteral("3.jpg")), stemp + QStringLiteral("/.loose.jpg")));

    {
        // Constructing the dialog is enough to empty the folders; exec() is not called. The
        // folders themselves must remain.
        ExtractSnapshotDialog first(entryOf({}), 1);
        QCOMPARE(first.shotRoot(), shot);
        QCOMPARE(first.stempRoot(), stemp);
    }
    QVERIFY(QDir(shot).exists());
    QVERIFY(QDir(stemp).exists());
    QCOMPARE(entriesIn(shot), QStringList());
    QCOMPARE(entriesIn(stemp), QStringList());

    // Emptying happens once in a process: a file added after the first dialog must survive the
    // second, or a later dialog would delete the pictures of earlier ones.
    QVERIFY(QFile::copy(fixture(QStringLiteral("1.jpg")), shot + QStringLiteral("/kept.jpg")));
    ExtractSnapshotDialog second(entryOf({}), 1);
    QCOMPARE(entriesIn(shot), QStringList { QStringLiteral("kept.jpg") });
    QVERIFY(QFile::remove(shot + QStringLiteral("/kept.jpg")));
}

void tst_ExtractSnapshotDialog::formAndDefaults()
{
    ExtractSnapshotDialog dialog(entryOf({}), 3);
    QCOMPARE(dialog.timeLimit(), 30000);
    QCOMPARE(dialog.extractorPath(),
        QCoreApplication::applicationDirPath() + QStringLiteral("/Tordexa"));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.size(), QSize(94, 76));
    QCOMPARE(dialog.maximumSize(), QSize(94, 94));
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("loadingLabel"));
    QVERIFY(label);
    QCOMPARE(label->size(), QSize(36, 36));
    const auto *indicator = label->findChild<BusyIndicator *>();
    QVERIFY(indicator && indicator->isTurning());
    QVERIFY(dialog.imageTags().isEmpty());
}

void tst_ExtractSnapshotDialog::seenOverTheDesktop_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("no compositing manager") << false;
    QTest::newRow("xcompmgr") << true;
}

// What the display shows of the dialog over a white window: never a black
// box; with a compositing manager only the animation, the white coming
// through around it.
void tst_ExtractSnapshotDialog::seenOverTheDesktop()
{
    QFETCH(bool, compositor);
    QProcess manager;
    if (compositor) {
        manager.start(QStringLiteral("xcompmgr"), QStringList());
        QVERIFY2(manager.waitForStarted(), "xcompmgr (scripts/install-deps.sh installs it)");
        // A started process is not yet a working compositing manager, so wait until it is
        // detected; the dialog must be made after that.
        QTRY_VERIFY(compositingManagerRuns());
    }
    // For the row without a manager this is a precondition: the display must not have one already.
    QCOMPARE(compositingManagerRuns(), compositor);

    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    QPalette white = backdrop.palette();
    white.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(white);
    backdrop.setAutoFillBackground(true);
    // The backdrop covers 100 to 399 both ways, so the dialog at 200, 200 with its 94 x 76 lies
    // wholly over white.
    backdrop.setGeometry(100, 100, 300, 300);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    ExtractSnapshotDialog dialog(entryOf({}), 1);
    dialog.move(200, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The display's pixels, not the widget's: a corner of the dialog, away
    // from the animation, is the white panel or the white window below.
    const auto corner = [&dialog] {
        // Window 0 is the whole screen, so the grab has what is really displayed there, whichever
        // window drew it.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, dialog.x(), dialog.y(), 8, 8)
                                 .toImage();
        // A failed grab counts as black, which makes QTRY_COMPARE try again and in the end fail,
        // instead of reading a pixel of a null image.
        return shown.isNull() ? QColor(Qt::black) : shown.pixelColor(2, 2);
    };
    QTRY_COMPARE(corner(), QColor(Qt::white));
    // The corner is white in both rows; this tells the two ways apart: an opaque white panel
    // without a manager, a see-through window with one.
    QCOMPARE(dialog.testAttribute(Qt::WA_TranslucentBackground), compositor);
    dialog.hide();
    if (compositor) {
        manager.terminate();
        QVERIFY(manager.waitForFinished());
        // Wait until the display is without a manager again, so that the following tests do not
        // start with one.
        QTRY_VERIFY(!compositingManagerRuns());
    }
}

void tst_ExtractSnapshotDialog::runsTakeTheNextNumbers()
{
    // The setting holds the last number used, so 41 makes the two runs 42 and 43.
    SettingsKeys::snapNumber.write(41);
    const QString video = QDir(m_media).filePath(QStringLiteral("clip.mp4"));
    for (const int number : { 42, 43 }) {
        // init() does not run between the passes of this loop, so the log of the first pass has to
        // be removed here.
        QFile::remove(fixture(QStringLiteral("calls.log")));
        ExtractSnapshotDialog dialog(entryOf({ QStringLiteral("clip.mp4") }), 2);
        dialog.setExtractorPath(m_standIn);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(SettingsKeys::snapNumber.read(), number);
        QCOMPARE(dialog.imageTags().size(), 2);

        const QString pictures = dialog.shotRoot() + QLatin1Char('/') + QString::number(number);
        const QString temp = dialog.stempRoot() + QLatin1Char('/') + QString::number(number);
        QFile calls(fixture(QStringLiteral("calls.log")));
        QVERIFY(calls.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'));
        // The log has one argument to a line; the last, empty string is what split() leaves after
        // the final line break.
        QCOMPARE(arguments,
            QStringList({ QStringLiteral("1"), QStringLiteral("2"), withBackslashes(pictures),
                withBackslashes(temp), withBackslashes(video), QStringLiteral("--"), QString() }));
    }
    // The earlier run's pictures are still there; its sheet is gone.
    const QStringList stills { QStringLiteral("clip_1.jpg"), QStringLiteral("clip_2.jpg") };
    QCOMPARE(filesIn(base() + QStringLiteral("/shot/42")), stills);
    QCOMPARE(filesIn(base() + QStringLiteral("/shot/43")), stills);
    // The temporary folder of run 42 is still there after run 43: a run does not clear up the
    // folders of the one before it.
    QVERIFY(QDir(base() + QStringLiteral("/stemp/42")).exists());
}

void tst_ExtractSnapshotDialog::collectedPictures_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("pictures"); // in upload order
    // Contact sheets left in the picture folder: only the one that an
    // answer names is deleted.
    QTest::addColumn<QStringList>("sheets");

    // The text file stands between the videos to show that it is passed over without ending the
    // run: three pictures from each video make six.
    QTest::newRow("two videos, three each")
        << QStringList { "a.mp4", "notes.txt", "b.mkv" } << 3
        << QStringList { "a_1.jpg", "a_2.jpg", "a_3.jpg", "b_1.jpg", "b_2.jpg", "b_3.jpg" }
        << QStringList();
    QTest::newRow("JPG in capitals, not png or jpeg")
        << QStringList { "mixed.avi" } << 1 << QStringList { "mixed_a.JPG" } << QStringList();
    QTest::newRow("no videos") << QStringList { "notes.txt", "cover.png" } << 3 << QStringList()
                               << QStringList();
    QTest::newRow("answer not JSON")
        << QStringList { "nojson.mp4" } << 2 << QStringList() << QStringList { "nojson_sheet.jpg" };
    QTest::newRow("answer without image") << QStringList { "noimage.wmv" } << 2 << QStringList()
                                          << QStringList { "noimage_sheet.jpg" };
    QTest::newRow("answer too long")
        << QStringList { "chatty.mov" } << 1 << QStringList() << QStringList { "chatty_sheet.jpg" };
    // The pictures of a video whose answer was refused stay in the temporary
    // folder and come with the next video.
    QTest::newRow("refused answer, then a good one")
        << QStringList { "nojson.mp4", "clip.mp4" } << 1
        << QStringList { "clip_1.jpg", "nojson_1.jpg" } << QStringList { "nojson_sheet.jpg" };
}

void tst_ExtractSnapshotDialog::collectedPictures()
{
    QFETCH(QStringList, files);
    QFETCH(int, count);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, sheets);
    // The number depends on the tests run before, so the row checks the step and not a fixed
    // value.
    const int before = SettingsKeys::snapNumber.read();

    ExtractSnapshotDialog dialog(entryOf(files), count);
    dialog.setExtractorPath(m_standIn);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    const int number = SettingsKeys::snapNumber.read();
    // A number is used up even by the row without videos.
    QCOMPARE(number, before + 1);
    const QString folder = dialog.shotRoot() + QLatin1Char('/') + QString::number(number);
    QStringList paths;
    for (const QString &picture : pictures)
        paths.append(withBackslashes(folder + QLatin1Char('/') + picture));
    // The site is given the whole path with backslashes as file name, not just its last part, and
    // the order of the uploads counts.
    QCOMPARE(uploadedNames(), paths);
    QCOMPARE(dialog.imageTags().size(), pictures.size());
    const QRegularExpression tag(
        QStringLiteral("^<img width=\"4\\d\" height=\"3\\d\" src=\"http://[^\"]+\">$"));
    for (const QString &imageTag : dialog.imageTags())
        QVERIFY2(tag.match(imageTag).hasMatch(), qPrintable(imageTag));
    // The folder must hold these files and no others, so a picture of a type that is not collected
    // would fail here as well. For the last row that is clip_1.jpg, nojson_1.jpg and
    // nojson_sheet.jpg.
    QStringList left = pictures + sheets;
    left.sort();
    QCOMPARE(filesIn(folder), left);
}

void tst_ExtractSnapshotDialog::hangingExtractorIsKilled()
{
    // A file left from an earlier start would give the number of another process.
    QFile::remove(fixture(QStringLiteral("hang.pid")));
    // The hanging video comes first, so the two pictures of b.mkv show that the run goes on after
    // the kill.
    ExtractSnapshotDialog dialog(
        entryOf({ QStringLiteral("hang.mp4"), QStringLiteral("b.mkv") }), 2);
    dialog.setExtractorPath(m_standIn);
    // Long enough for the good stand-in on a busy machine, short for the test.
    dialog.setTimeLimit(2000);
    // Has to be announced before exec(); the test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("killed after 2000 ms")));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QFile pidFile(fixture(QStringLiteral("hang.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QVERIFY(processGone(pid));
    const QString folder
        = dialog.shotRoot() + QLatin1Char('/') + QString::number(SettingsKeys::snapNumber.read());
    QCOMPARE(
        filesIn(folder), QStringList({ QStringLiteral("b_1.jpg"), QStringLiteral("b_2.jpg") }));
    QCOMPARE(dialog.imageTags().size(), 2);
}

void tst_ExtractSnapshotDialog::outsideImageIsKept()
{
    ExtractSnapshotDialog dialog(entryOf({ QStringLiteral("outside.mp4") }), 2);
    dialog.setExtractorPath(m_standIn);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside its folders")));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(fixture(QStringLiteral("precious.txt"))));
    // Not deleted either: the sheet that the answer did not name.
    const QString folder
        = dialog.shotRoot() + QLatin1Char('/') + QString::number(SettingsKeys::snapNumber.read());
    // Unlike an answer that is refused, as in collectedPictures(), one that names an image
    // elsewhere still has its pictures collected, and both get a tag.
    QCOMPARE(filesIn(folder),
        QStringList({ QStringLiteral("outside_1.jpg"), QStringLiteral("outside_2.jpg"),
            QStringLiteral("outside_sheet.jpg") }));
    QCOMPARE(dialog.imageTags().size(), 2);
}

void tst_ExtractSnapshotDialog::missingExtractorSkipsEveryVideo()
{
    const int before = SettingsKeys::snapNumber.read();
    ExtractSnapshotDialog dialog(entryOf({ QStringLiteral("a.mp4"), QStringLiteral("b.mkv") }), 2);
    // An extractor that cannot start is no failure of the dialog: it still ends as accepted and
    // uses up a number, with no tags and no uploads.
    dialog.setExtractorPath(fixture(QStringLiteral("no such extractor")));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(SettingsKeys::snapNumber.read(), before + 1);
    QCOMPARE(dialog.imageTags(), QStringList());
    QVERIFY(uploadedNames().isEmpty());
}

void tst_ExtractSnapshotDialog::escapeAndCloseWaitForTheWorker()
{
    // These two files are the signals between test and script: waiting says that the extractor is
    // at work, release lets it finish. Leftovers of either would spoil the order of the steps.
    QFile::remove(fixture(QStringLiteral("waiting")));
    QFile::remove(fixture(QStringLiteral("release")));
    ExtractSnapshotDialog dialog(entryOf({ QStringLiteral("wait.mp4") }), 1);
    dialog.setExtractorPath(m_standIn);
    bool shownWhileWorking = false;
    bool keptAfterEscape = false;
    bool keptAfterClose = false;
    // exec() blocks, so the steps are queued to run inside its event loop. They note results in
    // flags instead of using QVERIFY, which would return from the lambda early and leave the
    // release file unmade.
    QTimer::singleShot(0, &dialog, [&] {
        shownWhileWorking = QTest::qWaitForWindowExposed(&dialog)
            && QTest::qWaitFor(
                [this] { return QFile::exists(fixture(QStringLiteral("waiting"))); }, 30000);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        keptAfterEscape = dialog.isVisible();
        dialog.close();
        keptAfterClose = dialog.isVisible();
        // Made after both attempts to close, so the worker is surely still busy during them.
        // Without it exec() would go on until the time limit ends the extractor.
        QFile release(fixture(QStringLiteral("release")));
        release.open(QIODevice::WriteOnly);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(shownWhileWorking);
    QVERIFY(keptAfterEscape);
    QVERIFY(keptAfterClose);
    QCOMPARE(dialog.imageTags().size(), 1);

    // Once the work is done the dialog closes normally.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The same key that was ignored during the work now hides the dialog, and the result changes
    // from accepted to rejected.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_ExtractSnapshotDialog::picturesOfTheRealExtractor()
{
    // The extractor that the dialog finds by itself, beside the program.
    ExtractSnapshotDialog dialog(entryOf({ QStringLiteral("real.mp4") }), 3);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const QStringList tags = dialog.imageTags();
    QCOMPARE(tags.size(), 3);
    const QRegularExpression tag(
        QStringLiteral("^<img width=\"320\" height=\"240\" src=\"http://[^\"]+\">$"));
    for (const QString &imageTag : tags)
        QVERIFY2(tag.match(imageTag).hasMatch(), qPrintable(imageTag));
    const QString number = QString::number(SettingsKeys::snapNumber.read());
    QCOMPARE(filesIn(dialog.shotRoot() + QLatin1Char('/') + number),
        QStringList({ QStringLiteral("real_01.jpg"), QStringLiteral("real_02.jpg"),
            QStringLiteral("real_03.jpg") }));
    QCOMPARE(filesIn(dialog.stempRoot() + QLatin1Char('/') + number), QStringList());
}

void tst_ExtractSnapshotDialog::newProgramRunEmptiesFolders()
{
    const QString shot = base() + QStringLiteral("/shot");
    const QString stemp = base() + QStringLiteral("/stemp");
    // Several folders must be there beforehand, or finding a single one at the end would prove
    // nothing.
    QVERIFY(entriesIn(shot).size() > 2);
    const int before = SettingsKeys::snapNumber.read();

    QProcess program;
    // A process of its own, because the dialogs of this one have already done their single
    // emptying. With no video in the list it prints nothing, yet it takes a number and makes its
    // folders.
    program.start(QStringLiteral(SNAPSHOTRUN),
        { m_standIn, QStringLiteral("2"), QDir(m_media).filePath(QStringLiteral("notes.txt")) });
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());

    QSettings store;
    // The number was written by the other process; sync() reads such changes into this one before
    // the comparison.
    store.sync();
    QCOMPARE(SettingsKeys::snapNumber.read(store), before + 1);
    // Only the new run's folder may remain in each root, so the earlier runs are gone and its own
    // folders were made after the emptying.
    const QStringList onlyTheNewRun { QString::number(before + 1) };
    QCOMPARE(entriesIn(shot), onlyTheNewRun);
    QCOMPARE(entriesIn(stemp), onlyTheNewRun);
}

QTEST_MAIN(tst_ExtractSnapshotDialog)
#include "tst_extractsnapshotdialog.moc"
