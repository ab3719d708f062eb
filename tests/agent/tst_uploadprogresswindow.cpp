/*
 * Exercises the upload progress window and the tray end to end, with real files sent to a tus
 * server and site fixture that are started once for the run. Around each test a new queue
 * database, a scheduler that starts paused, a window and a tray are built and torn down. Typically
 * a test writes files and puts them in the queue in a chosen state through queueFile(), then emits
 * jobArrived() by hand so that the window takes them in and shows itself. Rows are found by their
 * displayed name and driven by synthetic clicks and keys, so the view, its filter and the delegate
 * take part. Outcomes are read from row texts, scheduler states and the events the server fixture
 * recorded; transfers run asynchronously, so waiting for them needs the QTRY_ macros.
 */
#include "agent/agentlog.h"
#include "agent/agenttray.h"
#include "agent/uploadfilemodel.h"
#include "agent/uploadprogresswindow.h"
#include "agent/uploadqueue.h"
#include "agent/uploadrowdelegate.h"
#include "agent/uploadscheduler.h"
#include "base/utilities.h"
#include "data/settingskeys.h"
#include "frame/widgetutilities.h"
#include "site/filefingerprint.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/tusserverfixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Constructed during static initialisation, so it exists before main() creates the application and
// before initTestCase() opens the settings.
IsolatedHome home;

// Key of the job that init() adds. rowsShowEachState() checks that it never turns up in a row's
// text.
const QString key = QStringLiteral("0123456789abcdef0123");

// Taken by value because replace() edits in place: the caller's path stays as it is.
// "/tmp/x/a.bin" becomes "\tmp\x\a.bin", the form the paths in an upload entry have.
QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

// The progress window over a real scheduler, queue and tus server: what each
// row shows, what its buttons do, and the tray's total and notification.
class tst_UploadProgressWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test runs the private slots as tests in this order, with init() before and cleanup()
    // after each. Helpers therefore belong in the plain private section and openUrl() among the
    // public slots, or they would be taken for tests.
    void rowsShowEachState();
    void resumedRowIsSentAndTheJobEndIsAnnounced();
    void cancelDeletesTheServersUpload();
    void rowIsPausedAndResumedByKeyboard();
    void tabLeavesTheFileTable();
    void retryChecksTheFileAgain();
    void closingHidesTheWindowOnly();
    void failuresLeadAndCanBeShownAlone();
    void clearingFinishedKeepsFailedAndUnfinished();
    void rowsBeforeTheSiteAnswerShowNameAndSize();
    void firstPlaceIsTheBottomRightAndIsRemembered();
    void opensScrolledToTheRowsUnderWay();
    void settingsApplyToFilesUnderWay();
    void logFolderOpensOwnerOnly();
    void textIsInTheProductFaces();

public slots:
    // Stands in for the file manager.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private:
    int countIn(QueuedFile::State state) const;
    void setInPanel(const char *objectName, int value);

    // Queues a file as the site's lookup would have resolved it.
    qint64 queueFile(const QString &name, qint64 size, QueuedFile::State state,
        const QString &reason = QString());
    // Empty when no row has the name, so comparing with a state text then fails.
    QString stateOf(const QString &name) const;
    // Where the row of the file shows the action's button; null without one.
    QRect button(const QString &name, UploadFileModel::Action action) const;
    bool offers(const QString &name, UploadFileModel::Action action) const
    {
        return !button(name, action).isNull();
    }
    // Clicks the row's button as a user does; false when the row has none.
    bool click(const QString &name, UploadFileModel::Action action) const;
    QTableView *table() const;
    int row(const QString &name) const;

    // Holds the queue database and the files to send. It lives for the whole run; cleanup()
    // empties it between tests.
    QTemporaryDir m_dir;
    // The two fixtures are made once in initTestCase() and shared by the tests, unlike the objects
    // below, which init() makes anew.
    TusServerFixture *m_tus = nullptr;
    SiteFixture *m_site = nullptr;
    UploadQueue *m_queue = nullptr;
    UploadScheduler *m_scheduler = nullptr;
    UploadProgressWindow *m_window = nullptr;
    AgentTray *m_tray = nullptr;
    // Id of the job added by init(), passed along with jobArrived().
    qint64 m_job = 0;
    // URLs caught by openUrl(). init() does not reset it, so logFolderOpensOwnerOnly(), which
    // expects exactly one, relies on no earlier test opening any.
    QList<QUrl> m_opened;
};

void tst_UploadProgressWindow::initTestCase()
{
    initSettingsStore();
    // Before any window is made: textIsInTheProductFaces() looks at the family each widget's font
    // really resolves to.
    loadProductFonts();
    QVERIFY(m_dir.isValid());
    // The server comes first because the site's configuration is built from its confLines().
    m_tus = new TusServerFixture;
    QVERIFY(m_tus->isReady());
    m_site = new SiteFixture(m_tus->confLines());
    QVERIFY(m_site->isReady());
}

void tst_UploadProgressWindow::cleanupTestCase()
{
    // Reverse order of creation. Where initTestCase() gave up early the pointers are still null,
    // and deleting null does nothing.
    delete m_site;
    delete m_tus;
}

void tst_UploadProgressWindow::init()
{
    // The server outlives the tests, so without this the counts of "complete" events would include
    // uploads of earlier ones.
    m_tus->clearEvents();
    m_queue = new UploadQueue;
    QString error;
    QVERIFY2(m_queue->open(m_dir.filePath(QStringLiteral("queue.db")), error), qPrintable(error));
    // Three items that are not resolved yet. Each queueFile() call uses one up, so a test that
    // queues more than three files has to add a job of its own.
    m_job = m_queue->addJob(QStringLiteral("demo"), key,
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    QVERIFY(m_job > 0);
    UploadScheduler::Options options;
    // 4 MiB per second: the 16 MiB files of some tests need about 4 seconds, long enough to be
    // paused or cancelled while still being sent.
    options.bytesPerSecond = 4 * 1024 * 1024;
    options.retries = RetrySchedule({ 0, 50 }, 2);
    m_scheduler = new UploadScheduler(m_queue, options);
    // Held: nothing is sent until a test lets it.
    m_scheduler->pauseAll();
    m_window = new UploadProgressWindow(m_scheduler);
    m_tray = new AgentTray(m_scheduler, m_window, m_window);
}

void tst_UploadProgressWindow::cleanup()
{
    // Users go before what they use: the window works on the scheduler, the scheduler on the
    // queue.
    delete m_window;
    delete m_scheduler;
    delete m_queue;
    // The database file goes as well, now that its queue is deleted, so the next init() opens an
    // empty one.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

// Writes a file and fills in the next unresolved item of the queue with it. Returns the row's id,
// or 0 when the file cannot be opened or the queue refuses the change, which is why callers wrap
// the call in QVERIFY.
qint64 tst_UploadProgressWindow::queueFile(
    const QString &name, qint64 size, QueuedFile::State state, const QString &reason)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    // Left uninitialised because the loop below sets each byte. Byte i is i * 7 plus the length of
    // the name, cut to 8 bits: "a.bin" starts 5, 12, 19. Names of equal length and size therefore
    // get equal contents.
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + name.size());
    file.write(bytes);
    file.close();
    QueuedFile queued;
    // An empty fileIdx marks an item as unresolved. Taking the first such item, and filling its
    // fileIdx below, gives successive calls successive items.
    for (const QueuedFile &candidate : m_queue->files()) {
        if (candidate.fileIdx.isEmpty()) {
            queued = candidate;
            break;
        }
    }
    queued.fileIdx = queued.item;
    queued.path = path;
    queued.name = name;
    queued.size = size;
    // Computed after close(), when the buffered bytes are in the file. A later change to the file
    // no longer matches this value, which retryChecksTheFileAgain() makes use of.
    queued.fingerprint = fileFingerprint(path);
    // Folder, size, path and fingerprint joined by "||". A 2000 byte b.bin in /tmp/x gives
    // "\tmp\x||2000||\tmp\x\b.bin||" and then the fingerprint.
    queued.entry = QStringList { backslashed(m_dir.path()), QString::number(size),
        backslashed(path), queued.fingerprint }
                       .join(QStringLiteral("||"));
    queued.state = state;
    queued.reason = reason;
    return m_queue->setResolved(queued) ? queued.id : 0;
}

QTableView *tst_UploadProgressWindow::table() const
{
    return m_window->findChild<QTableView *>(QStringLiteral("fileTable"));
}

// Searches the model the view shows, so the number is a position after filtering and is valid only
// until rows change. Returns -1 for a file that is filtered out or absent, and also when there is
// no table.
int tst_UploadProgressWindow::row(const QString &name) const
{
    const QAbstractItemModel *model = table() ? table()->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i) {
        if (model->index(i, UploadFileModel::NameColumn).data().toString() == name)
            return i;
    }
    return -1;
}

QString tst_UploadProgressWindow::stateOf(const QString &name) const
{
    // A row number of 0 or more implies that table() was found, so the model can be used without
    // another check.
    const int at = row(name);
    return at < 0 ? QString()
                  : table()->model()->index(at, UploadFileModel::StateColumn).data().toString();
}

QRect tst_UploadProgressWindow::button(const QString &name, UploadFileModel::Action action) const
{
    const int at = row(name);
    const auto *delegate
        = table() ? qobject_cast<UploadRowDelegate *>(table()->itemDelegate()) : nullptr;
    if (at < 0 || !delegate)
        return QRect();
    const QModelIndex cell = table()->model()->index(at, UploadFileModel::ActionColumn);
    // The delegate paints the buttons inside one cell rather than as widgets, so only it can say
    // where an action lies. The rectangle is in viewport coordinates.
    return delegate->buttonRect(table()->visualRect(cell), cell, action);
}

bool tst_UploadProgressWindow::click(const QString &name, UploadFileModel::Action action) const
{
    const QRect place = button(name, action);
    if (place.isNull())
        return false;
    // Sent to the viewport, whose coordinates the rectangle uses. mouseClick() delivers press and
    // release before it returns, so whatever the window does directly on the click is done by
    // then.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    return true;
}

void tst_UploadProgressWindow::rowsShowEachState()
{
    QVERIFY(queueFile(QStringLiteral("영상 1.mp4"), 300000, QueuedFile::Paused));
    QVERIFY(queueFile(QStringLiteral("b.mkv"), 2000, QueuedFile::Done));
    QVERIFY(queueFile(QStringLiteral("c.avi"), 1000, QueuedFile::Failed,
        QStringLiteral("등록한 뒤 파일이 바뀌었습니다")));
    m_window->show();
    // queueFile() wrote straight to the queue; this signal makes the window take the rows in.
    emit m_scheduler->jobArrived(m_job);
    QTRY_COMPARE(m_window->rowTexts().size(), 3);
    QCOMPARE(stateOf(QStringLiteral("영상 1.mp4")), QStringLiteral("일시정지"));
    QCOMPARE(stateOf(QStringLiteral("b.mkv")), QStringLiteral("완료"));
    QCOMPARE(
        stateOf(QStringLiteral("c.avi")), QStringLiteral("실패: 등록한 뒤 파일이 바뀌었습니다"));
    // A paused row offers Resume in place of Pause, a failed one Retry, and a finished one has
    // nothing left to cancel.
    QVERIFY(offers(QStringLiteral("영상 1.mp4"), UploadFileModel::Resume));
    QVERIFY(!offers(QStringLiteral("영상 1.mp4"), UploadFileModel::Pause));
    QVERIFY(offers(QStringLiteral("c.avi"), UploadFileModel::Retry));
    QVERIFY(!offers(QStringLiteral("b.mkv"), UploadFileModel::Cancel));
    // The failed file counts in the total but not in the part done: 2000 / 1024 is 1.95, and
    // (300000 + 2000 + 1000) / 1024 is 295.90.
    QTRY_COMPARE(m_window->totalText(),
        QStringLiteral("1개 실패 · 파일 3개 중 1개 완료 · 1.95KB / 295.90KB"));
    QCOMPARE(m_tray->toolTip(), QStringLiteral("Paxendo 업로드\n") + m_window->totalText());
    for (const QString &text : m_window->rowTexts())
        QVERIFY(!text.contains(key));

    // A picture is saved only when this variable names a folder. The folder has to exist, since
    // save() returns false otherwise and the test fails.
    const QString shots = qEnvironmentVariable("PAXENDO_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QVERIFY(m_window->grab().save(
            QDir(shots).filePath(QStringLiteral("uploadprogresswindow.png"))));
}

void tst_UploadProgressWindow::resumedRowIsSentAndTheJobEndIsAnnounced()
{
    QVERIFY(queueFile(QStringLiteral("a.bin"), 100000, QueuedFile::Paused));
    QVERIFY(queueFile(QStringLiteral("b.bin"), 2000, QueuedFile::Done));
    QVERIFY(queueFile(QStringLiteral("c.bin"), 1000, QueuedFile::Failed, QStringLiteral("x")));
    emit m_scheduler->jobArrived(m_job);
    // Listens before the click, so that an end reached quickly is not missed.
    QSignalSpy ended(m_scheduler, &UploadScheduler::jobFinished);
    // The scheduler as a whole is still paused from init(); resuming the single row is enough to
    // have it sent.
    QVERIFY(click(QStringLiteral("a.bin"), UploadFileModel::Resume));
    QTRY_COMPARE(stateOf(QStringLiteral("a.bin")), QStringLiteral("완료"));
    // value(0) of an empty list is an empty object, so a missing event fails the comparison
    // instead of reading past the end.
    QCOMPARE(m_tus->events(QStringLiteral("complete")).value(0).value(QLatin1String("ok")).toBool(),
        true);
    // The failed file does not hold the job open: it ends once a.bin is done, and is announced
    // once, with a.bin and b.bin as the 2 completed files.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_tray->lastMessage(),
        QStringLiteral("업로드가 끝났습니다 (실패 있음)\n파일 2개 완료, 1개 실패"));
}

void tst_UploadProgressWindow::cancelDeletesTheServersUpload()
{
    QVERIFY(queueFile(QStringLiteral("long.bin"), 16 * 1024 * 1024, QueuedFile::Paused));
    emit m_scheduler->jobArrived(m_job);
    QVERIFY(click(QStringLiteral("long.bin"), UploadFileModel::Resume));
    // Waits until the server has taken some bytes, so that there is an upload on it to delete.
    QTRY_VERIFY(m_scheduler->offsetOf(m_scheduler->files().first().id) > 0);
    QCOMPARE(stateOf(QStringLiteral("long.bin")), QStringLiteral("전송 중"));
    QVERIFY(click(QStringLiteral("long.bin"), UploadFileModel::Cancel));
    // The row changes within the click, hence no waiting here; the DELETE request goes out
    // afterwards and is waited for below.
    QCOMPARE(stateOf(QStringLiteral("long.bin")), QStringLiteral("취소됨"));
    // The lambda is called inside the macro, so each poll reads the server's events afresh.
    QTRY_VERIFY([this] {
        for (const QJsonObject &request : m_tus->events(QStringLiteral("request"))) {
            if (request.value(QLatin1String("method")).toString() == QLatin1String("DELETE"))
                return true;
        }
        return false;
    }());
    QVERIFY(m_tus->events(QStringLiteral("complete")).isEmpty());
    QVERIFY(offers(QStringLiteral("long.bin"), UploadFileModel::Retry));
}

// The row's first action by Space, with what a screen reader reads of it.
void tst_UploadProgressWindow::rowIsPausedAndResumedByKeyboard()
{
    QVERIFY(queueFile(QStringLiteral("long.bin"), 16 * 1024 * 1024, QueuedFile::Paused));
    m_window->show();
    emit m_scheduler->jobArrived(m_job);
    QTRY_VERIFY(row(QStringLiteral("long.bin")) >= 0);
    const int at = row(QStringLiteral("long.bin"));
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Home);
    // The limit of ten steps lets a table that ignores the keys fail the comparison below rather
    // than loop forever.
    for (int i = 0; i < 10 && table()->currentIndex().row() != at; ++i)
        QTest::keyClick(table(), Qt::Key_Down);
    QCOMPARE(table()->currentIndex().row(), at);
    // Read again after the state changes, which works because those updates change the row's data
    // and do not move or reset rows.
    const QModelIndex actions = table()->model()->index(at, UploadFileModel::ActionColumn);
    QCOMPARE(actions.data(Qt::AccessibleTextRole).toString(), QStringLiteral("동작: 재개, 취소"));
    QCOMPARE(table()
                 ->model()
                 ->index(0, UploadFileModel::ProgressColumn)
                 .data(Qt::AccessibleTextRole)
                 .toString(),
        QStringLiteral("진행률 0%"));

    // Space runs the first action offered. That is Resume on a paused row and Pause on one being
    // sent, so repeated presses toggle between the two.
    QTest::keyClick(table(), Qt::Key_Space);
    QTRY_VERIFY(m_scheduler->offsetOf(m_scheduler->files().first().id) > 0);
    QCOMPARE(stateOf(QStringLiteral("long.bin")), QStringLiteral("전송 중"));
    QCOMPARE(
        actions.data(Qt::AccessibleTextRole).toString(), QStringLiteral("동작: 일시정지, 취소"));
    QTest::keyClick(table(), Qt::Key_Space);
    QTRY_COMPARE(stateOf(QStringLiteral("long.bin")), QStringLiteral("일시정지"));
    QTest::keyClick(table(), Qt::Key_Space);
    QTRY_COMPARE(stateOf(QStringLiteral("long.bin")), QStringLiteral("전송 중"));
    // Delete cancels the row, whichever action comes first in it.
    QTest::keyClick(table(), Qt::Key_Delete);
    QTRY_COMPARE(stateOf(QStringLiteral("long.bin")), QStringLiteral("취소됨"));
}

// The table is one stop of Tab, whatever rows it holds: Tab and Shift+Tab
// leave it for the controls around it (the arrows move between its rows).
void tst_UploadProgressWindow::tabLeavesTheFileTable()
{
    // Two rows, so that a Tab which merely moved on to another cell or row would be noticed as
    // focus staying in the table.
    QVERIFY(queueFile(QStringLiteral("first.bin"), 5000, QueuedFile::Paused));
    QVERIFY(queueFile(QStringLiteral("second.bin"), 5000, QueuedFile::Paused));
    m_window->show();
    emit m_scheduler->jobArrived(m_job);
    QTRY_VERIFY(row(QStringLiteral("second.bin")) >= 0);
    // focusWidget() is null while no window of the application is active, so the checks below need
    // this one active first.
    QApplication::setActiveWindow(m_window);
    QTRY_VERIFY(m_window->isActiveWindow());
    for (const Qt::KeyboardModifiers modifiers : { Qt::NoModifier, Qt::ShiftModifier }) {
        table()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table()));
        QTest::keyClick(table(), Qt::Key_Tab, modifiers);
        QVERIFY(QApplication::focusWidget() != table());
        // Focus must land on another control of the same window. isAncestorOf() is false for null,
        // so losing focus altogether fails too.
        QVERIFY(m_window->isAncestorOf(QApplication::focusWidget()));
    }
}

// Retrying a failed row checks its file again: a file that changed meanwhile
// fails again with that reason, an intact one is sent.
void tst_UploadProgressWindow::retryChecksTheFileAgain()
{
    QVERIFY(queueFile(
        QStringLiteral("again.bin"), 5000, QueuedFile::Failed, QStringLiteral("네트워크 오류")));
    QVERIFY(queueFile(
        QStringLiteral("edited.bin"), 5000, QueuedFile::Failed, QStringLiteral("네트워크 오류")));
    QFile edited(m_dir.filePath(QStringLiteral("edited.bin")));
    // ReadWrite does not truncate: four bytes are overwritten and the size stays 5000, so
    // comparing sizes alone would not reveal the change.
    QVERIFY(edited.open(QIODevice::ReadWrite) && edited.write("edit") == 4);
    edited.close();
    emit m_scheduler->jobArrived(m_job);
    QVERIFY(click(QStringLiteral("edited.bin"), UploadFileModel::Retry));
    // No waiting: the file is checked during the click, before anything would be sent.
    QCOMPARE(stateOf(QStringLiteral("edited.bin")),
        QStringLiteral("실패: 등록한 뒤 파일이 바뀌었습니다"));
    QVERIFY(click(QStringLiteral("again.bin"), UploadFileModel::Retry));
    QTRY_COMPARE(stateOf(QStringLiteral("again.bin")), QStringLiteral("완료"));
    // Only again.bin reached the server in full; the edited file must not add a second event.
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 1);
}

void tst_UploadProgressWindow::closingHidesTheWindowOnly()
{
    QVERIFY(queueFile(QStringLiteral("a.bin"), 1000, QueuedFile::Paused));
    emit m_scheduler->jobArrived(m_job);
    // Nothing called show(): the arrival of a job brings the window up.
    QVERIFY(m_window->isVisible());
    // close() returns false when the close event is refused; the window hides itself instead and
    // keeps its objects working.
    QVERIFY(m_window->close() == false);
    QVERIFY(!m_window->isVisible());
    // The files go on without the window.
    m_window->findChild<QPushButton *>(QStringLiteral("resumeAllButton"))->click();
    // The button was clicked while the window was hidden, and the file is still sent to the end.
    QTRY_COMPARE(m_scheduler->files().first().state, QueuedFile::Done);
    emit m_scheduler->jobArrived(m_job);
    QVERIFY(m_window->isVisible());
}

void tst_UploadProgressWindow::failuresLeadAndCanBeShownAlone()
{
    const QString reason = QStringLiteral("파일이 없습니다 (삭제되었거나 옮겨졌습니다)");
    QVERIFY(queueFile(QStringLiteral("a.bin"), 1000, QueuedFile::Done));
    QVERIFY(queueFile(QStringLiteral("b.bin"), 2000, QueuedFile::Paused));
    QVERIFY(queueFile(QStringLiteral("a long name of a file that was deleted.mp4"), 3000,
        QueuedFile::Failed, reason));
    emit m_scheduler->jobArrived(m_job);

    QTRY_VERIFY2(
        m_window->totalText().startsWith(QStringLiteral("1개 실패 · 파일 3개 중 1개 완료")),
        qPrintable(m_window->totalText()));
    // The label holds rich text, with the failure count in a coloured span, while totalText()
    // gives the same line plain for comparing and for the tool tip.
    const QString shown = m_window->findChild<QLabel *>(QStringLiteral("totalLabel"))->text();
    QVERIFY2(shown.startsWith(QStringLiteral("<span style=\"color:#FF6B6B")), qPrintable(shown));
    QCOMPARE(m_tray->toolTip(), QStringLiteral("Paxendo 업로드\n") + m_window->totalText());
    // Whole, under the list, without hovering.
    QCOMPARE(m_window->failureText(),
        QStringLiteral("a long name of a file that was deleted.mp4: ") + reason);
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("failureLabel"))->isVisible());

    m_window->findChild<QCheckBox *>(QStringLiteral("failedOnlyBox"))->setChecked(true);
    QCOMPARE(table()->model()->rowCount(), 1);
    // Queued third but shown at 0 under the filter, so a click that used the view's row number
    // without mapping it could reach another file.
    QCOMPARE(row(QStringLiteral("a long name of a file that was deleted.mp4")), 0);
    // A row's button acts on its own file through the filter.
    QVERIFY(click(
        QStringLiteral("a long name of a file that was deleted.mp4"), UploadFileModel::Retry));
    // The recorded reason says the file is gone, but queueFile() did write it. The retry therefore
    // finds it, the row is no longer failed and it drops out of the filter.
    QTRY_COMPARE(table()->model()->rowCount(), 0);
    QCOMPARE(m_window->failureText(), QString());
    m_window->findChild<QCheckBox *>(QStringLiteral("failedOnlyBox"))->setChecked(false);
    QCOMPARE(table()->model()->rowCount(), 3);
}

void tst_UploadProgressWindow::clearingFinishedKeepsFailedAndUnfinished()
{
    QVERIFY(queueFile(QStringLiteral("done.bin"), 1000, QueuedFile::Done));
    QVERIFY(queueFile(QStringLiteral("cancelled.bin"), 1000, QueuedFile::Cancelled));
    QVERIFY(queueFile(QStringLiteral("failed.bin"), 1000, QueuedFile::Failed, QStringLiteral("x")));
    // A second job whose item the site has not resolved yet: unfinished.
    QVERIFY(m_queue->addJob(
                QStringLiteral("demo"), QStringLiteral("other key"), { QStringLiteral("9") })
        > 0);
    emit m_scheduler->jobArrived(m_job);
    // The three files of the first job and the unresolved item of the second.
    QCOMPARE(table()->model()->rowCount(), 4);

    m_window->findChild<QPushButton *>(QStringLiteral("clearFinishedButton"))->click();

    QTRY_COMPARE(table()->model()->rowCount(), 2);
    QCOMPARE(row(QStringLiteral("done.bin")), -1);
    QCOMPARE(row(QStringLiteral("cancelled.bin")), -1);
    QVERIFY(row(QStringLiteral("failed.bin")) >= 0);
    // The rows are removed from the queue itself and not just from the view: of four, the failed
    // and the unresolved one stay.
    QCOMPARE(m_queue->files().size(), 2);
}

// Until the site says which file an item is, the row shows what the item
// itself tells: an upload entry's file name and size, or a file number.
void tst_UploadProgressWindow::rowsBeforeTheSiteAnswerShowNameAndSize()
{
    // Same layout as the entries queueFile() builds. The row's name is the last part of the path,
    // movie.mp4, and its size the second field, 1048576 bytes.
    const QString entry = QStringLiteral("C:\\demo||1048576||C:\\demo\\movie.mp4||abc");
    QVERIFY(m_queue->addJob(QStringLiteral("demo"), QStringLiteral("other key"), { entry }) > 0);
    emit m_scheduler->jobArrived(m_job);

    QTRY_VERIFY(row(QStringLiteral("movie.mp4")) >= 0);
    QCOMPARE(table()
                 ->model()
                 ->index(row(QStringLiteral("movie.mp4")), UploadFileModel::SizeColumn)
                 .data()
                 .toString(),
        formatByteSize(1048576));
    // The items that init() added are bare numbers, so the number is what their rows can show.
    QVERIFY(row(QStringLiteral("파일 번호 1")) >= 0);
    for (const QString &text : m_window->rowTexts())
        QVERIFY2(!text.contains(QLatin1String("||")), qPrintable(text));
}

void tst_UploadProgressWindow::firstPlaceIsTheBottomRightAndIsRemembered()
{
    // Forgets a place stored by a window shown earlier, so that the first window has to choose its
    // own.
    SettingsKeys::agentWindowGeometry.write(QByteArray());
    auto window = std::make_unique<UploadProgressWindow>(m_scheduler);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(area.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())));
    // Within 40 pixels of both edges: in an area 1920 wide starting at 0, right() is 1919, so the
    // frame has to end at 1880 or beyond.
    QVERIFY(frame.right() > area.right() - 40 && frame.bottom() > area.bottom() - 40);
    // The uploader opens in the middle; its window's left part, with the
    // register button, ends before the middle of the screen.
    QVERIFY(frame.left() > area.left() + area.width() / 4);

    window->move(area.topLeft() + QPoint(30, 40));
    // The window system may apply a move later, so the new position is waited for before hiding.
    QTRY_COMPARE(window->pos(), area.topLeft() + QPoint(30, 40));
    window->hide();
    // The new window is constructed before the assignment destroys the old one. The place has to
    // be stored by the time the old one is hidden; saving it in the destructor would be too late
    // for a constructor that reads it.
    window = std::make_unique<UploadProgressWindow>(m_scheduler);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->pos(), area.topLeft() + QPoint(30, 40));
}

int tst_UploadProgressWindow::countIn(QueuedFile::State state) const
{
    // One copy of the list for both iterators; two calls to files() could give iterators into
    // different lists.
    const QList<QueuedFile> files = m_scheduler->files();
    return int(std::count_if(
        files.cbegin(), files.cend(), [state](const QueuedFile &f) { return f.state == state; }));
}

void tst_UploadProgressWindow::setInPanel(const char *objectName, int value)
{
    auto *box = m_window->findChild<QSpinBox *>(QLatin1String(objectName));
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // carries on.
    QVERIFY(box);
    // setValue() limits the value to the box's range and signals only a real change, so setting
    // the current value again has no effect.
    box->setValue(value);
}

// The panel's values reach the files being sent at once and are kept for
// the next start.
void tst_UploadProgressWindow::settingsApplyToFilesUnderWay()
{
    for (const char *name : { "p1.bin", "p2.bin", "p3.bin" })
        QVERIFY(queueFile(QLatin1String(name), 16 * 1024 * 1024, QueuedFile::Paused));
    emit m_scheduler->jobArrived(m_job);
    // In KiB per second, so 1 MiB per second: a single 16 MiB file needs at least 16 seconds, and
    // the files are still under way when the settings change below.
    setInPanel("bandwidthBox", 1024);
    setInPanel("parallelFilesBox", 3);
    m_window->findChild<QPushButton *>(QStringLiteral("resumeAllButton"))->click();
    QTRY_COMPARE(countIn(QueuedFile::Sending), 3);
    QTRY_VERIFY(m_scheduler->offsetOf(m_scheduler->files().last().id) > 0);

    setInPanel("parallelFilesBox", 1);
    // Compared without waiting: lowering the number puts two of the three files back to waiting
    // before setValue() returns.
    QCOMPARE(countIn(QueuedFile::Sending), 1);
    QCOMPARE(countIn(QueuedFile::Waiting), 2);
    // The first file goes on; the later ones wait their turn.
    QCOMPARE(m_scheduler->files().first().state, QueuedFile::Sending);
    QCOMPARE(QSettings().value(QStringLiteral("upload_parallel_files")).toInt(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("upload_bandwidth_kib")).toInt(), 1024);

    // Zero is handed on as it is and does not stop the transfers: the files still run to
    // completion below.
    setInPanel("bandwidthBox", 0);
    QCOMPARE(m_scheduler->options().bytesPerSecond, qint64(0));
    // Up to 60 seconds in place of the usual 5, as the three files now go one at a time.
    QTRY_COMPARE_WITH_TIMEOUT(countIn(QueuedFile::Done), 3, 60000);
    QCOMPARE(m_tus->events(QStringLiteral("complete")).size(), 3);
    // Settings persist from test to test and init() does not reset them, so later schedulers and
    // windows would otherwise meet these values.
    QSettings().remove(QStringLiteral("upload_parallel_files"));
    QSettings().remove(QStringLiteral("upload_bandwidth_kib"));
}

void tst_UploadProgressWindow::logFolderOpensOwnerOnly()
{
    // Sends file: URLs to openUrl() so that no real file manager starts. The slot is called by
    // name, so renaming it means changing this string. The handler applies to the whole process
    // and is removed right after the click.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    m_window->findChild<QPushButton *>(QStringLiteral("openLogFolderButton"))->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(m_opened, QList<QUrl> { QUrl::fromLocalFile(AgentLog::folder()) });
    // Qt reports the owner's rights in separate Owner bits besides the User ones. The mask drops
    // those and keeps user, group and other, so a single right for group or others fails the
    // comparison.
    QCOMPARE(QFile::permissions(AgentLog::folder()) & 0x0FFF,
        QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Many finished rows above: the window opens on the first one still to go.
void tst_UploadProgressWindow::opensScrolledToTheRowsUnderWay()
{
    QStringList items;
    // With the three items of init() this makes 43, exactly enough for the 42 finished files and
    // the paused one.
    for (int i = 0; i < 40; ++i)
        items << QString::number(100 + i);
    QVERIFY(m_queue->addJob(QStringLiteral("demo"), key, items) > 0);
    for (int i = 0; i < 42; ++i)
        QVERIFY(queueFile(QStringLiteral("done%1.bin").arg(i), 100, QueuedFile::Done));
    QVERIFY(queueFile(QStringLiteral("waiting.bin"), 100, QueuedFile::Paused));

    emit m_scheduler->jobArrived(m_job);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    const QModelIndex waiting = table()->model()->index(row(QStringLiteral("waiting.bin")), 0);
    QVERIFY(waiting.isValid());
    // The middle of the row is tested, so a row partly cut off at the edge still counts as shown.
    QVERIFY(table()->viewport()->rect().contains(table()->visualRect(waiting).center()));
    const QModelIndex first = table()->model()->index(0, 0);
    // Shows that the view really scrolled: in a window tall enough for the whole list the check
    // above would pass without it.
    QVERIFY(!table()->viewport()->rect().intersects(table()->visualRect(first)));
}

// Every text of the window, the table's included, is drawn in the product's
// web faces, as stowline's are; a family named on the window alone reached
// none of its children.
void tst_UploadProgressWindow::textIsInTheProductFaces()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QStringList others;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        // Limited to visible widgets of kinds that draw text; plain containers may carry another
        // font without it being seen.
        if (!widget->isVisible()
            || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                || qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QHeaderView *>(widget)
                || qobject_cast<QAbstractSpinBox *>(widget)))
            continue;
        // QFontInfo gives the family actually used after font matching, while QFont would only
        // repeat the one asked for.
        const QString family = QFontInfo(widget->font()).family();
        // Collects each mismatch with its object name and class, so one failing run lists them
        // together.
        if (family != QLatin1String("WebSubsetFont"))
            others.append(widget->objectName() + QLatin1Char(' ')
                + QLatin1String(widget->metaObject()->className()) + QStringLiteral(": ") + family);
    }
    // The tray's menu, a window of its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(widget)
            && QFontInfo(widget->font()).family() != QLatin1String("WebSubsetFont"))
            others.append(QStringLiteral("menu: ") + QFontInfo(widget->font()).family());
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_UploadProgressWindow)
#include "tst_uploadprogresswindow.moc"
