/*
 * Exercises the detail editor as a user would, with one shared ContentDetailEditor running against
 * a simulated site. initTestCase starts the site, logs in, makes a short video and waits until the
 * web page is connected. Most tests then build a record with newEntry, show it through
 * setContentItem, change widgets or page content, call onContentEditorSave and compare the record.
 * The init and cleanup steps around each test give it a fresh alert catcher and return the editor
 * to having no entry. Tests that depend on the page's loading state or on the editor's lifetime
 * build their own editor instead.
 */
#include "editor/contentdetaileditor.h"
#include "frame/entryrow.h"

#include "data/entrydata.h"
#include "data/settingskeys.h"
#include "editor/customspinbox.h"
#include "editor/imageuploaddialog.h"
#include "editor/postersearchdialog.h"
#include "editor/titlecolorpicker.h"
#include "editor/webeditorbridge.h"
#include "site/wwcontrolfactory.h"
#include "site/wwpaxendocontrol.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/testvideos.h"
#include "tests/common/webenginetestmain.h"
#include "tests/editor/webpagetools.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

using namespace WebPageTools;

// QStandardItem is not a QObject, so its pointer must be declared as a metatype before a QVariant
// can carry it. The signal spies rely on this to hand back the item that the save signal carried.
Q_DECLARE_METATYPE(QStandardItem *)

namespace {

// Being a namespace-scope object, it is constructed before main runs, and so before the fixture,
// the settings access and the first editor of these tests.
IsolatedHome home;
const QByteArray pagePath = "/contents/uploadEditor.html";
// An upper limit for starting the web engine and loading the page. The waits that use it poll and
// go on as soon as their condition holds.
const int pageStartMs = 30000;
// Its 16 characters lie within the 10 to 90 that titleRules checks, and it has single spaces only,
// so a save stores it unchanged and raises no alert.
const QString validTitle = QStringLiteral("[영화] 열 글자가 넘는 제목");
const QByteArray posterPath = "/duro/poster.php";

// Runs the action on the first modal dialog of type T once it is on the
// screen. An action that returns false rejects the dialog, so a failed check
// cannot leave the test waiting in its modal loop.
template <typename T> void whenModal(QObject *context, std::function<bool(T *)> action)
{
    // Call whenModal before the step that opens the dialog: that step blocks in the dialog's own
    // event loop, and this timer is what still runs there. The context owns the timer, so it does
    // not outlive the test object if no dialog appears.
    auto *poll = new QTimer(context);
    // The action is captured by value because whenModal has returned long before the timer fires.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // A dialog can be the active modal widget before its window is on the screen, so the poll
        // also waits for the native window to be exposed.
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        // The poll is retired before the action starts: the action must run once, and it may spin
        // an event loop of its own, as registerFirstPoster does while waiting.
        poll->stop();
        poll->deleteLater();
        if (!action(dialog))
            dialog->reject();
    });
    poll->start(10);
}

// Looks the model up anew on each call, so the wait in registerFirstPoster reads whatever model
// the view has at that moment.
QAbstractItemModel *posterRows(PosterSearchDialog *dialog)
{
    return dialog->findChild<QListView *>(QStringLiteral("posterListView"))->model();
}

// Registers the first candidate once the search has listed some.
bool registerFirstPoster(PosterSearchDialog *dialog)
{
    // The candidates arrive through the event loop, which this wait keeps running. If none come
    // within ten seconds, the false result makes whenModal reject the dialog.
    if (!QTest::qWaitFor([dialog] { return posterRows(dialog)->rowCount() > 0; }, 10000))
        return false;
    auto *list = dialog->findChild<QListView *>(QStringLiteral("posterListView"));
    // The registration button acts on the current row, so the row is chosen before the click.
    list->setCurrentIndex(list->model()->index(0, 0));
    dialog->findChild<QPushButton *>(QStringLiteral("posterRegistrationButton"))->click();
    // click() runs the button's handlers before it returns, so the dialog's result is already set
    // here if the registration was accepted.
    return dialog->result() == QDialog::Accepted;
}

// Builds the address expected for a catalogue entry: "70101" gives the site's base address
// followed by /duro/poster/70101.png. The cast is there only to reach server() through a const
// reference.
QString catalogueAddress(const SiteFixture &site, const char *idx)
{
    return const_cast<SiteFixture &>(site).server().httpBase()
        + QStringLiteral("/duro/poster/%1.png").arg(QLatin1String(idx));
}

} // namespace

// The detail editor over the real editor page of sitesim: what it shows,
// what a save stores, the title rules, and a page that cannot be read.
class tst_ContentDetailEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startsDisabledWithThePageLoaded();
    void showsTheEntry();
    void noEntryClearsAndDisables();
    void titleRules_data();
    void titleRules();
    void saveStoresTheFields();
    void savingWithNoEntryDoesNothing();
    void storedDescriptionHasNoEmptyParagraphs_data();
    void storedDescriptionHasNoEmptyParagraphs();
    void editsSurviveSwitchingRows();
    void pageIsReadBackOnlyAfterInput_data();
    void pageIsReadBackOnlyAfterInput();
    void refusedTitleKeepsTheOtherEditsAcrossASwitch();
    void titleTakesThePickedItemStyle_data();
    void titleTakesThePickedItemStyle();
    void posterSearchStartsWithTheFieldText_data();
    void posterSearchStartsWithTheFieldText();
    void eachChosenPosterGoesOnTop();
    void posterAddressGoesInEscaped();
    void picturesGoToTheCaret();
    void snapshotsGoToTheCaretExceptForAdults_data();
    void snapshotsGoToTheCaretExceptForAdults();
    void savedValuesReachTheRegistration();

    void unreadablePageKeepsTheDescription_data();
    void unreadablePageKeepsTheDescription();
    void entryShownBeforeThePageIsReadyReachesIt();
    void snapshotCountOutlivesTheEditor();

private:
    QSharedPointer<CONTENT_DATA> newEntry(const QString &title, const QString &description);
    QString pageContent(ContentDetailEditor &editor);
    // Searches the shared m_editor by type and object name. Tests that build their own editor have
    // to call findChild on that one instead.
    template <typename T> T *child(const QString &name) const
    {
        return m_editor->findChild<T *>(name);
    }

    // Declared ahead of m_editor, so that even plain member destruction, which runs in reverse
    // order, removes the editor before the site it talks to.
    std::unique_ptr<SiteFixture> m_site;
    // Holds clip.mp4, made once for all tests, and broken.mp4, which the snapshot test writes anew
    // for each of its rows.
    QTemporaryDir m_videos;
    std::unique_ptr<ContentDetailEditor> m_editor;
    // Owns the items of all records made by newEntry. A record's item pointer is valid only until
    // cleanup() clears this model.
    QStandardItemModel m_rows;
    // Replaced for every test by init() and cleanup(), so texts() holds only the messages of the
    // test that is running.
    AlertCatcher *m_alerts = nullptr;
    QTemporaryDir m_pictures;
};

// The order matters: the site has to be up before the login and before the editor asks for its
// page. The tests start only when the page is connected, since they read and replace its content
// through the bridge.
void tst_ContentDetailEditor::initTestCase()
{
    // Registration at run time lets QSignalSpy resolve the argument type of the save signal.
    qRegisterMetaType<QStandardItem *>();
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    // Pictures are uploaded by the shared control, as a logged-in seller.

    QString nickname;
    QString message;
    QVERIFY(wwControlFactory::instance()->defaultControl()->login(
        QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    QVERIFY(m_pictures.isValid());

    QVERIFY(m_videos.isValid());
    TestVideo video;
    video.fileName = QStringLiteral("clip.mp4");
    // The snapshot test takes four pictures from this four-second clip.
    video.seconds = 4;
    QString error;
    QVERIFY2(makeTestVideos(m_videos.path(), { video }, &error), qPrintable(error));
    m_editor = std::make_unique<ContentDetailEditor>();
    // The page does not start loading until the editor is shown, so waiting for the connection
    // without this call would run into the timeout.
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->editorBridge()->isPageConnected(), pageStartMs);
}

// The editor goes first, so that its page is closed while the server behind it still exists.
void tst_ContentDetailEditor::cleanupTestCase()
{
    m_editor.reset();
    m_site.reset();
}

void tst_ContentDetailEditor::init()
{
    m_alerts = new AlertCatcher;
}

// The editor has to let go of the item before the model is cleared, because clearing deletes the
// items and would leave the editor holding a dangling pointer. The alert catcher stays in place
// until both steps are done.
void tst_ContentDetailEditor::cleanup()
{
    m_editor->setContentItem(nullptr);
    m_rows.clear();
    delete m_alerts;
    m_alerts = nullptr;
}

// Makes a complete record in the movie category, which the snapshot test has to override to reach
// the refusal for adult categories. Record and item refer to each other, so a test can pass the
// item to the editor and check the record afterwards.
QSharedPointer<CONTENT_DATA> tst_ContentDetailEditor::newEntry(
    const QString &title, const QString &description)
{
    auto record = newContentRecord();
    record->title = title;
    record->description = description;
    record->mainCateName = QStringLiteral("영화");
    record->mainCateCode = QStringLiteral("01");
    record->subCateName = QStringLiteral("최신/미개봉");
    record->subCateCode = QStringLiteral("0101");
    // The item carries the shared pointer itself, which keeps the record alive as long as the item
    // exists and lets code that has only the item find the record.
    record->item->setData(QVariant::fromValue(record), EntryDataRole);
    // The model takes ownership of the item here, so tests must not delete it.
    m_rows.appendRow(record->item);
    return record;
}

// Reads the page through the bridge at the moment of the call. A failed read turns into a marker
// text that matches no expected markup, so a comparison fails and shows why; the polling
// comparisons simply try again.
QString tst_ContentDetailEditor::pageContent(ContentDetailEditor &editor)
{
    const WebEditorBridge::Read read = editor.editorBridge()->readNow();
    return read.ok ? read.html : QStringLiteral("(failed read)");
}

void tst_ContentDetailEditor::startsDisabledWithThePageLoaded()
{
    QVERIFY(!m_editor->isEnabled());
    QVERIFY(!m_editor->contentItem());
    // The box works the opposite way from its name: checked means that the entry is not private.
    // That is also its state when there is no entry.
    QVERIFY(child<QCheckBox>(QStringLiteral("checkBoxPrivateUpload"))->isChecked());
    auto *view = child<QWebEngineView>(QStringLiteral("contentEditor"));
    QCOMPARE(view->url(), WebEditorBridge::pageAddress());
    QVERIFY(!view->acceptDrops());
    QCOMPARE(view->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(child<TitleColorPicker>(QStringLiteral("titleColorPicker"))->height(), 64);
    // The default count. Test slots run in the order of their declaration, and the snapshot test
    // later sets this same spin box to 4, so the check has to stay ahead of that test.
    QCOMPARE(child<CustomSpinBox>(QStringLiteral("extractSnapshotCountSpinBox"))->value(), 3);
}

void tst_ContentDetailEditor::showsTheEntry()
{
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>설명</p>"));
    record->relPoster = QStringLiteral("포스터 제목");
    record->hasPoster = true;
    record->keywords = QStringLiteral("액션, SF");
    record->titleColorIndex = 4;
    record->titleBold = true;
    record->isPrivate = true;

    // The editor copies the record into its widgets during this call, so the record's fields have
    // to be filled in before it.
    m_editor->setContentItem(record->item);

    QVERIFY(m_editor->isEnabled());
    QCOMPARE(m_editor->contentItem(), record->item);
    QCOMPARE(child<QLineEdit>(QStringLiteral("contentTitleEdit"))->text(), validTitle);
    auto *poster = child<QLineEdit>(QStringLiteral("postereLineEdit"));
    QCOMPARE(poster->text(), QStringLiteral("포스터 제목"));
    QVERIFY(poster->isReadOnly());
    QCOMPARE(child<QLineEdit>(QStringLiteral("relatedSearchWordLineEdit"))->text(),
        QStringLiteral("액션, SF"));
    auto *picker = child<TitleColorPicker>(QStringLiteral("titleColorPicker"));
    QCOMPARE(picker->colorIndex(), 4);
    QVERIFY(picker->isBold());
    // A private entry clears the box; see the inverted meaning in startsDisabledWithThePageLoaded.
    QVERIFY(!child<QCheckBox>(QStringLiteral("checkBoxPrivateUpload"))->isChecked());
    QCOMPARE(pageContent(*m_editor), QStringLiteral("<p>설명</p>"));

    record->hasPoster = false;
    // Showing the item that is already current must read the record again. If the editor skipped
    // the call for an unchanged item, the poster field would stay read-only.
    m_editor->setContentItem(record->item);
    QVERIFY(!poster->isReadOnly());
}

// Every field gets a value that differs from its cleared state first, so a field that is left
// untouched shows up as a failure.
void tst_ContentDetailEditor::noEntryClearsAndDisables()
{
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>설명</p>"));
    record->keywords = QStringLiteral("키워드");
    record->titleColorIndex = 2;
    record->titleBold = true;
    record->isPrivate = true;
    m_editor->setContentItem(record->item);

    m_editor->setContentItem(nullptr);

    QVERIFY(!m_editor->isEnabled());
    QVERIFY(!m_editor->contentItem());
    QVERIFY(child<QLineEdit>(QStringLiteral("contentTitleEdit"))->text().isEmpty());
    QVERIFY(child<QLineEdit>(QStringLiteral("relatedSearchWordLineEdit"))->text().isEmpty());
    auto *picker = child<TitleColorPicker>(QStringLiteral("titleColorPicker"));
    QCOMPARE(picker->colorIndex(), 0);
    QVERIFY(!picker->isBold());
    QVERIFY(child<QCheckBox>(QStringLiteral("checkBoxPrivateUpload"))->isChecked());
    // An empty editor page is not an empty string: it holds one paragraph with a line break.
    QCOMPARE(pageContent(*m_editor), QStringLiteral("<p><br></p>"));
}

// The lengths sit on both sides of each limit: 9 and 10, 90 and 91. For the refused titles the
// stored column stays empty, because titleRules then expects the earlier title instead.
void tst_ContentDetailEditor::titleRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    const QString ten = QStringLiteral("가나다라마바사아자차");
    const QString ninety = QString(ten).repeated(9);
    QTest::newRow("10 characters") << ten << ten << QString();
    QTest::newRow("90 characters") << ninety << ninety << QString();
    QTest::newRow("9 characters") << ten.left(9) << QString() << "게시물 제목은 10자 이상 입니다.";
    QTest::newRow("91 characters")
        << ninety + QStringLiteral("카") << QString() << "게시물 제목은 90자 이하 입니다.";
    QTest::newRow("empty") << QString() << QString() << "게시물 제목이 비어 있습니다.";
    QTest::newRow("spaces only") << "   \t  " << QString() << "게시물 제목이 비어 있습니다.";
    QTest::newRow("outer and repeated inner spaces are dropped")
        << "  [영화]   제목이   열 글자  "
        << "[영화] 제목이 열 글자" << QString();
    // The typed text has 15 characters and would pass as it stands. With the outer spaces dropped
    // and each inner run cut to one it has 2+1+2+1+3 = 9, so the row shows that the length is
    // judged after the spaces are dropped.
    QTest::newRow("9 after the spaces are dropped")
        << "  가나  다라  마바사  " << QString() << "게시물 제목은 10자 이상 입니다.";
}

// Changes title, keywords and description together, so that one save shows both what the title
// rule blocks and what it must not block.
void tst_ContentDetailEditor::titleRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>이전</p>"));
    m_editor->setContentItem(record->item);
    child<QLineEdit>(QStringLiteral("contentTitleEdit"))->setText(typed);
    child<QLineEdit>(QStringLiteral("relatedSearchWordLineEdit"))->setText(QStringLiteral("새 말"));
    m_editor->editorBridge()->replaceContent(QStringLiteral("<p>새 설명</p>"));
    QSignalSpy saved(m_editor.get(), &ContentDetailEditor::fireContentDetailEditorSave);

    m_editor->onContentEditorSave();

    QCOMPARE(m_alerts->texts(), message.isEmpty() ? QStringList() : QStringList { message });
    // A refused title keeps the stored one and what was typed; the rest of the
    // entry is saved either way.
    QCOMPARE(record->title, message.isEmpty() ? stored : validTitle);
    // The field is not rewritten with the stored form: in the row with repeated spaces the record
    // gets the shortened title while the field still shows the text as typed.
    QCOMPARE(child<QLineEdit>(QStringLiteral("contentTitleEdit"))->text(), typed);
    // The signal is sent exactly once, even when the title was refused, since the other fields
    // have changed.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(record->description, QStringLiteral("<p>새 설명</p>"));
    QCOMPARE(record->keywords, QStringLiteral("새 말"));
}

void tst_ContentDetailEditor::saveStoresTheFields()
{
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QString());
    m_editor->setContentItem(record->item);
    child<QLineEdit>(QStringLiteral("postereLineEdit"))->setText(QStringLiteral("  포스터  이름 "));
    child<QLineEdit>(QStringLiteral("relatedSearchWordLineEdit"))
        ->setText(QStringLiteral("  액션 ,   SF  "));
    // The button names count from 1 and the colour index from 0, so button 4 has to give index 3,
    // which the record stores together with #3D85B2.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("title_color_btn4")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(QStringLiteral("title_bold_btn")), Qt::LeftButton);
    auto *publish = child<QCheckBox>(QStringLiteral("checkBoxPrivateUpload"));
    // The click goes close to the left edge, onto the indicator. A click at the centre of a wide
    // check box can land beside its label, where the box does not react.
    QTest::mouseClick(publish, Qt::LeftButton, Qt::NoModifier, QPoint(7, publish->height() / 2));
    auto *view = child<QWebEngineView>(QStringLiteral("contentEditor"));
    // The caret is needed before typing. If it cannot be placed from script, a click on the
    // editing area gives the page its focus instead.
    QVERIFY(placeCaret(view->page(), 0) || click(view, QStringLiteral("#editor")));
    // A web view handles keys in an inner widget, so they are sent to its focus proxy rather than
    // to the view.
    QTest::keyClicks(view->focusProxy(), QStringLiteral("typed text"));
    // The page handles the keys asynchronously. Saving before the whole text has arrived could
    // store only part of it.
    QTRY_COMPARE(pageContent(*m_editor), QStringLiteral("<p>typed text</p>"));
    QSignalSpy saved(m_editor.get(), &ContentDetailEditor::fireContentDetailEditorSave);

    QTest::mouseClick(child<QPushButton>(QStringLiteral("contentEditSaveButton")), Qt::LeftButton);

    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).value<QStandardItem *>(), record->item);
    QCOMPARE(record->description, QStringLiteral("<p>typed text</p>"));
    // The poster text is stored exactly as typed, while the keywords are trimmed at the ends and
    // each run of spaces becomes one. The single space before the comma stays, which gives "액션 ,
    // SF".
    QCOMPARE(record->relPoster, QStringLiteral("  포스터  이름 "));
    QCOMPARE(record->keywords, QStringLiteral("액션 , SF"));
    QCOMPARE(record->titleColorIndex, 3);
    QCOMPARE(record->titleColor, QStringLiteral("#3D85B2"));
    QVERIFY(record->titleBold);
    // The record was shown with the box checked, so the one click cleared it, and a cleared box is
    // stored as private.
    QVERIFY(record->isPrivate);
    QVERIFY(m_alerts->texts().isEmpty());
}

// Covers both forms of the save, the one that reads the page and the one that is given the markup.
// The title field is empty here, so the missing alert shows that the title rule is not applied
// without an entry.
void tst_ContentDetailEditor::savingWithNoEntryDoesNothing()
{
    QSignalSpy saved(m_editor.get(), &ContentDetailEditor::fireContentDetailEditorSave);

    m_editor->onContentEditorSave();
    m_editor->onContentEditorSave(QStringLiteral("<p>x</p>"));

    QCOMPARE(saved.count(), 0);
    QVERIFY(m_alerts->texts().isEmpty());
}

void tst_ContentDetailEditor::storedDescriptionHasNoEmptyParagraphs_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty paragraphs between text") << "<p>위</p><p><br></p><p><br></p><p>아래</p>"
                                                   << "<p>위</p><p>아래</p>";
    // The emptied page still holds its one blank paragraph. Removing that leaves an empty
    // description, not the placeholder markup.
    QTest::newRow("emptied editor") << QString() << QString();
    QTest::newRow("upper-case markup, which the page writes in lower case") << "<P><BR></P><p>a</p>"
                                                                            << "<p>a</p>";
}

void tst_ContentDetailEditor::storedDescriptionHasNoEmptyParagraphs()
{
    QFETCH(QString, page);
    QFETCH(QString, stored);
    // The record starts with other text, so a save that stored nothing would leave it behind and
    // fail in every row.
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>이전</p>"));
    m_editor->setContentItem(record->item);
    m_editor->editorBridge()->replaceContent(page);

    m_editor->onContentEditorSave();

    QCOMPARE(record->description, stored);
}

// Only the first entry is edited. The second one passes through the same saves untouched, so text
// that leaks from one row into the other shows in its fields.
void tst_ContentDetailEditor::editsSurviveSwitchingRows()
{
    QSharedPointer<CONTENT_DATA> first = newEntry(validTitle, QStringLiteral("<p>첫째</p>"));
    QSharedPointer<CONTENT_DATA> second
        = newEntry(QStringLiteral("[드라마] 둘째 자료의 제목"), QStringLiteral("<p>둘째</p>"));
    auto *title = child<QLineEdit>(QStringLiteral("contentTitleEdit"));
    auto *keywords = child<QLineEdit>(QStringLiteral("relatedSearchWordLineEdit"));
    m_editor->setContentItem(first->item);
    title->setText(QStringLiteral("[영화] 고친 첫째 제목입니다"));
    keywords->setText(QStringLiteral("첫째말"));
    m_editor->editorBridge()->replaceContent(QStringLiteral("<p>고친 첫째</p>"));

    // What the upload view does when the current row changes: save, then show.
    for (int round = 0; round < 3; ++round) {
        m_editor->onContentEditorSave();
        m_editor->setContentItem(second->item);
        m_editor->onContentEditorSave();
        m_editor->setContentItem(first->item);
    }

    QCOMPARE(title->text(), QStringLiteral("[영화] 고친 첫째 제목입니다"));
    QCOMPARE(keywords->text(), QStringLiteral("첫째말"));
    QCOMPARE(pageContent(*m_editor), QStringLiteral("<p>고친 첫째</p>"));
    QCOMPARE(first->description, QStringLiteral("<p>고친 첫째</p>"));
    // Each save has to take the content of the entry that was current. A late read of the page
    // could otherwise put the first entry's text here.
    QCOMPARE(second->description, QStringLiteral("<p>둘째</p>"));
    QCOMPARE(second->title, QStringLiteral("[드라마] 둘째 자료의 제목"));
    QCOMPARE(second->keywords, QString());
}

void tst_ContentDetailEditor::pageIsReadBackOnlyAfterInput_data()
{
    QTest::addColumn<bool>("keyInPage");
    QTest::addColumn<QString>("stored");
    // The page writes markup in lower case: what it gives back shows a read.
    QTest::newRow("nothing reached the page: the record keeps its text")
        << false << "<P>그대로</P>";
    QTest::newRow("a key reached the page: its content is read") << true << "<p>그대로</p>";
}

void tst_ContentDetailEditor::pageIsReadBackOnlyAfterInput()
{
    QFETCH(bool, keyInPage);
    QFETCH(QString, stored);
    // The upper-case tag works as a marker: it survives only if the save leaves the record's
    // description alone.
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<P>그대로</P>"));
    m_editor->setContentItem(record->item);
    // Waits until the page has taken over the entry. Reading the page this way must not count as
    // input, or the first row would get the lower-case form.
    QTRY_COMPARE(pageContent(*m_editor), QStringLiteral("<p>그대로</p>"));
    // The End key only moves the caret. The content stays the same, so a change from upper to
    // lower case can come only from reading the page back.
    if (keyInPage)
        QTest::keyClick(
            child<QWebEngineView>(QStringLiteral("contentEditor"))->focusProxy(), Qt::Key_End);

    m_editor->onContentEditorSave();

    QCOMPARE(record->description, stored);
}

void tst_ContentDetailEditor::refusedTitleKeepsTheOtherEditsAcrossASwitch()
{
    QSharedPointer<CONTENT_DATA> first = newEntry(validTitle, QStringLiteral("<p>첫째</p>"));
    QSharedPointer<CONTENT_DATA> second
        = newEntry(QStringLiteral("[드라마] 둘째 자료의 제목"), QStringLiteral("<p>둘째</p>"));
    m_editor->setContentItem(first->item);
    // Five characters, below the minimum of ten, so the save refuses this title.
    child<QLineEdit>(QStringLiteral("contentTitleEdit"))->setText(QStringLiteral("짧은 제목"));
    m_editor->editorBridge()->replaceContent(QStringLiteral("<p>길게 쓴 설명</p>"));

    m_editor->onContentEditorSave();
    m_editor->setContentItem(second->item);
    m_editor->onContentEditorSave();
    m_editor->setContentItem(first->item);

    // Exactly one message is expected over both saves: the second entry has a valid title, and
    // showing the first one again must not repeat the refusal.
    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("게시물 제목은 10자 이상 입니다.") });
    QCOMPARE(first->title, validTitle);
    QCOMPARE(first->description, QStringLiteral("<p>길게 쓴 설명</p>"));
    QCOMPARE(pageContent(*m_editor), QStringLiteral("<p>길게 쓴 설명</p>"));
}

void tst_ContentDetailEditor::titleTakesThePickedItemStyle_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("textColour");
    QTest::newRow("none, normal") << 0 << false << "#000000";
    // QColor::name() writes hexadecimal digits in lower case. This is the same blue that
    // saveStoresTheFields expects in the record as #3D85B2.
    QTest::newRow("blue, bold") << 3 << true << "#3d85b2";
    QTest::newRow("slate blue, normal") << 5 << false << "#426984";
}

// The title is shown in the picked colour and weight while the field is
// enabled; disabled, it leaves the colour to the sheet's disabled look.
void tst_ContentDetailEditor::titleTakesThePickedItemStyle()
{
    QFETCH(int, colour);
    QFETCH(bool, bold);
    QFETCH(QString, textColour);
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QString());
    // The record starts with another colour and the opposite weight, so each row needs a real
    // change made through the picker to pass.
    record->titleColorIndex = 1;
    record->titleBold = !bold;
    m_editor->setContentItem(record->item);
    auto *picker = child<TitleColorPicker>(QStringLiteral("titleColorPicker"));

    picker->setColorIndex(colour);
    picker->setBold(bold);

    auto *title = child<QLineEdit>(QStringLiteral("contentTitleEdit"));
    // A style sheet takes effect on a widget's palette and font when the widget is polished.
    // Without this call the values read below might be those from before.
    title->ensurePolished();
    QCOMPARE(title->palette().color(QPalette::Active, QPalette::Text).name(), textColour);
    QCOMPARE(title->font().bold(), bold);
    QVERIFY(title->palette().color(QPalette::Disabled, QPalette::Text).name() != textColour);
}

void tst_ContentDetailEditor::posterSearchStartsWithTheFieldText_data()
{
    QTest::addColumn<bool>("hasPoster");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("search");
    QTest::newRow("button") << false << false << "기생충 2019";
    QTest::newRow("return in the field") << false << true << "기생충 2019";
    // Once an entry has a poster, the field holds that poster's title. The search then starts
    // empty, and no request is sent.
    QTest::newRow("poster chosen already") << true << false << QString();
}

void tst_ContentDetailEditor::posterSearchStartsWithTheFieldText()
{
    QFETCH(bool, hasPoster);
    QFETCH(bool, byReturn);
    QFETCH(QString, search);
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QString());
    record->hasPoster = hasPoster;
    m_editor->setContentItem(record->item);
    auto *field = child<QLineEdit>(QStringLiteral("postereLineEdit"));
    field->setText(QStringLiteral("  기생충   2019 "));
    // Forgets the requests of earlier tests, so the count below covers this search alone.
    m_site->server().clearRequests();

    QString searched;
    QList<sitesim::Request> sent;
    // Capturing the locals by reference works because the key press or click below returns only
    // after the dialog has closed, and so after this action has finished.
    whenModal<PosterSearchDialog>(this, [&](PosterSearchDialog *dialog) {
        // Read before anything else is done, since the point is the text the dialog opens with:
        // the field's text without its outer spaces and with inner runs cut to one.
        searched
            = dialog->findChild<QLineEdit *>(QStringLiteral("posterSearchButton2LineEdit"))->text();
        // Nothing in the catalogue has that title: the answer is a message.
        const bool answered = QTest::qWaitFor(
            [&] { return !m_alerts->texts().isEmpty() || search.isEmpty(); }, 10000);
        sent = m_site->server().requests(posterPath);
        dialog->findChild<QPushButton *>(QStringLiteral("posterCloseButton"))->click();
        return answered;
    });
    if (byReturn)
        QTest::keyClick(field, Qt::Key_Return);
    else
        QTest::mouseClick(child<QPushButton>(QStringLiteral("searchPosterButton")), Qt::LeftButton);

    QCOMPARE(searched, search);
    QCOMPARE(sent.size(), search.isEmpty() ? 0 : 1);
    // The title travels as percent-encoded EUC-KR, not UTF-8. The query is therefore decoded to
    // raw bytes and compared with the same text in that encoding.
    if (!search.isEmpty())
        QCOMPARE(QByteArray::fromPercentEncoding(sent.first().query),
            "title=" + QTextCodec::codecForName("EUC-KR")->fromUnicode(search));
    // Closed without a poster: nothing changes.
    QCOMPARE(field->text(), QStringLiteral("  기생충   2019 "));
    QVERIFY(record->relPoster.isEmpty());
}

// Follows two choices in a row: the first poster goes in front of the text and the second in front
// of the first, while the record keeps only the latest one's title, index and address.
void tst_ContentDetailEditor::eachChosenPosterGoesOnTop()
{
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>본문</p>"));
    m_editor->setContentItem(record->item);
    auto *field = child<QLineEdit>(QStringLiteral("postereLineEdit"));
    auto *button = child<QPushButton>(QStringLiteral("searchPosterButton"));
    field->setText(QStringLiteral("Starlight Voyage"));

    // The field's title is searched at once; the first of two candidates is taken.
    whenModal<PosterSearchDialog>(this, registerFirstPoster);
    QTest::mouseClick(button, Qt::LeftButton);
    const QString first = catalogueAddress(*m_site, "70101");
    // The record can be checked at once because the click returns only after the dialog is closed.
    // The page takes the picture later, so its content has to be polled.
    QCOMPARE(record->posterImageUrl, first);
    QTRY_VERIFY(pageContent(*m_editor).startsWith(QLatin1String("<img")));
    QCOMPARE(field->text(), QStringLiteral("별빛 항해 (Starlight Voyage, 2021)"));
    QVERIFY(field->isReadOnly());

    // The second time the dialog starts empty and the user searches in it.
    QString startedWith = QStringLiteral("(not shown)");
    whenModal<PosterSearchDialog>(this, [&startedWith](PosterSearchDialog *dialog) {
        startedWith
            = dialog->findChild<QLineEdit *>(QStringLiteral("posterSearchButton2LineEdit"))->text();
        dialog->search(QStringLiteral("서울"));
        return registerFirstPoster(dialog);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(startedWith, QString());
    const QString second = catalogueAddress(*m_site, "70102");

    // The newest poster fills the first place, so the addresses are passed in the reverse of the
    // order in which they were chosen.
    const QString both = QStringLiteral("<img src=\"%1\" width=\"700\"><img src=\"%2\" "
                                        "width=\"700\"><p>본문</p>")
                             .arg(second, first);
    QTRY_COMPARE(pageContent(*m_editor), both);
    QVERIFY(record->hasPoster);
    QCOMPARE(record->relPoster, QStringLiteral("서울의 밤 (Seoul Nights, 2019)"));
    QCOMPARE(record->relateIdx, QStringLiteral("70102"));
    QCOMPARE(record->posterImageUrl, second);
    QCOMPARE(field->text(), record->relPoster);

    m_editor->onContentEditorSave();
    QCOMPARE(record->description, both);
}

// A double quote inside the address would end the src attribute and turn the rest into an
// attribute of its own. applyChosenPoster is called directly because the catalogue has no such
// address to choose.
void tst_ContentDetailEditor::posterAddressGoesInEscaped()
{
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>본문</p>"));
    m_editor->setContentItem(record->item);
    const QString hostile
        = QStringLiteral("http://127.0.0.1:1/p.png\" onerror=\"document.title='hit'");
    m_editor->applyChosenPoster(QStringLiteral("포스터"), QStringLiteral("1"), hostile);
    QTRY_VERIFY(pageContent(*m_editor).startsWith(QLatin1String("<img")));

    auto *view = child<QWebEngineView>(QStringLiteral("contentEditor"));
    // Asks the parsed document itself, which shows how the browser understood the markup and not
    // just how it is written.
    QCOMPARE(evaluate(view->page(), QStringLiteral("document.querySelectorAll('[onerror]').length"))
                 .toInt(),
        0);
    // Each double quote becomes %22 and the space becomes %20. The single quotes stay, since they
    // cannot end an attribute enclosed in double quotes.
    QCOMPARE(pageContent(*m_editor),
        QStringLiteral("<img src=\"http://127.0.0.1:1/p.png%22%20onerror=%22document.title='hit'\" "
                       "width=\"700\"><p>본문</p>"));
    // The record keeps the address as the site gave it.
    QCOMPARE(record->posterImageUrl, hostile);
}

void tst_ContentDetailEditor::picturesGoToTheCaret()
{
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>가나</p>"));
    m_editor->setContentItem(record->item);
    auto *view = child<QWebEngineView>(QStringLiteral("contentEditor"));
    // Offset 1 lies between the two characters of the paragraph, so the result shows whether the
    // pictures went to the caret or to one of the ends.
    QVERIFY(placeCaret(view->page(), 1));
    QStringList paths;
    // The two widths differ so that the order of the uploads can be read from the tags. They also
    // name the files, 30.png and 40.png.
    for (const QSize &size : { QSize(30, 20), QSize(40, 20) }) {
        paths.append(m_pictures.filePath(QStringLiteral("%1.png").arg(size.width())));
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(paths.last()));
    }

    // The page's picture button opens the dialog; its uploads come back as tags.
    QStringList tags;
    whenModal<ImageUploadDialog>(this, [&paths, &tags](ImageUploadDialog *dialog) {
        for (const QString &path : qAsConst(paths))
            dialog->addImage(path);
        dialog->findChild<QPushButton *>(QStringLiteral("imageUploadRegistrationButton"))->click();
        // The tags are fetched inside the action, while the dialog still exists.
        tags = dialog->imageTags();
        return true;
    });
    QVERIFY(click(view, QStringLiteral("#photoButton")));
    // The button is inside the page, so its dialog opens later through the event loop. The wait
    // lets that happen and ends once both tags have been returned.
    QTRY_COMPARE(tags.size(), 2);
    QVERIFY(tags.at(0).startsWith(QLatin1String("<img width=\"30\" height=\"20\" src=\"")));
    QVERIFY(tags.at(1).startsWith(QLatin1String("<img width=\"40\" height=\"20\" src=\"")));

    // The tags are joined by one line break between them, with none before the first or after the
    // last, and the paragraph is not split.
    QTRY_COMPARE(pageContent(*m_editor),
        QStringLiteral("<p>가") + tags.join(QStringLiteral("<br>")) + QStringLiteral("나</p>"));
}

void tst_ContentDetailEditor::snapshotsGoToTheCaretExceptForAdults_data()
{
    QTest::addColumn<QString>("mainCategory");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("pictures"); // put in at the caret
    QTest::addColumn<QString>("problem"); // what the alert says went wrong
    const QStringList video { QStringLiteral("clip.mp4") };
    const QString adult = QStringLiteral("성인 카테고리는 이미지 추출이 허용되지 않습니다.");
    const QString none = QStringLiteral("동영상에서 사진을 만들지 못했습니다.\n");
    QTest::newRow("adult") << "성인" << video << true << 0 << adult;
    // The refusal applies to a category name that contains the word, not only to one that equals
    // it.
    QTest::newRow("a name containing adult") << "성인애니" << video << true << 0 << adult;
    QTest::newRow("movies, no videos") << "영화" << QStringList() << false << 0
                                       << none + QStringLiteral("동영상 파일이 없습니다.");
    QTest::newRow("movies, a broken video")
        << "영화" << QStringList { QStringLiteral("broken.mp4") } << false << 0
        << none
            + QStringLiteral(
                "broken.mp4: 동영상을 읽을 수 없습니다 (손상되었거나 지원하지 않는 형식).");
    QTest::newRow("movies, one video") << "영화" << video << false << 4 << QString();
}

void tst_ContentDetailEditor::snapshotsGoToTheCaretExceptForAdults()
{
    QFETCH(QString, mainCategory);
    QFETCH(QStringList, files);
    QFETCH(bool, refused);
    QFETCH(int, pictures);
    QFETCH(QString, problem);
    // The file has a video's name but plain text inside, so it exists and can be opened, and only
    // reading it as a video fails.
    QFile broken(m_videos.filePath(QStringLiteral("broken.mp4")));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a video at all") > 0);
    broken.close();
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QString());
    record->mainCateName = mainCategory;
    for (const QString &name : files)
        record->files.append(m_videos.filePath(name), 0);
    m_editor->setContentItem(record->item);
    // Sets how many pictures to take; with the one good clip this gives the four tags expected
    // below.
    child<CustomSpinBox>(QStringLiteral("extractSnapshotCountSpinBox"))->setValue(4);
    const int runs = SettingsKeys::snapNumber.read();

    // The extraction runs the real extractor and uploads to sitesim.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("extractSnapshotButton")), Qt::LeftButton);

    QCOMPARE(m_alerts->texts(), problem.isEmpty() ? QStringList() : QStringList { problem });
    // The counter goes up by one for every run that was not refused, even when the run has no
    // video or only a broken one.
    QCOMPARE(SettingsKeys::snapNumber.read(), refused ? runs : runs + 1);
    const QRegularExpression picture(
        QStringLiteral("<img width=\"320\" height=\"240\" src=\"http://[^\"]+\">"));
    // Counting the tags with their size and address shows both that the pictures reached the page
    // and that the rows with an alert put in none.
    QCOMPARE(pageContent(*m_editor).count(picture), pictures);
}

// Takes an entry from the editor's widgets through a save to the form the site receives, so the
// two ends are checked against each other.
void tst_ContentDetailEditor::savedValuesReachTheRegistration()
{
    QTemporaryDir files;
    QFile video(files.filePath(QStringLiteral("a.mp4")));
    QVERIFY(video.open(QIODevice::WriteOnly) && video.write("abc") == 3);
    video.close();
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QString());
    record->path = video.fileName();
    // The scan looks at the path on disk, so the file has to be written and the path set before
    // it.
    record->scanContentFiles();
    m_editor->setContentItem(record->item);
    child<QLineEdit>(QStringLiteral("relatedSearchWordLineEdit"))
        ->setText(QStringLiteral(" 액션,  SF "));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("title_color_btn5")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(QStringLiteral("title_bold_btn")), Qt::LeftButton);
    m_editor->editorBridge()->replaceContent(QStringLiteral("<p>소개</p><p><br></p>"));
    m_editor->onContentEditorSave();
    // The directory macro is a string literal that the compiler joins into the configuration text.
    // The configuration and the journal path are both set before the engine is initialised.
    QVERIFY(m_site->rewriteConf("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n"));
    qputenv(
        "PAXENDO_ENGINE_JOURNAL", files.filePath(QStringLiteral("journal.jsonl")).toLocal8Bit());
    // A control of its own, separate from the shared one that initTestCase logged in, so it needs
    // its own login.
    wwPaxendoControl control;
    QVERIFY(control.initUploadEngine());
    QString nickname;
    QString message;
    QVERIFY(control.login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    // Cleared after the login, so only the requests of the registration are looked at.
    m_site->server().clearRequests();

    QVERIFY(control.registerContent(record));

    const QList<sitesim::Request> sent = m_site->server().requests("/module/contents_write.php");
    QCOMPARE(sent.size(), 1);
    const sitesim::Request &request = sent.first();
    // The save only cuts runs of spaces, leaving "액션, SF". The space after the comma is dropped on
    // the way to the site.
    QCOMPARE(request.formValue(QStringLiteral("rel_keyword")), QStringLiteral("액션,SF"));
    // Button 5 stands for colour index 4, and the site is sent the colour value rather than the
    // index.
    QCOMPARE(request.formValue(QStringLiteral("item_color")), QStringLiteral("#3A8A56"));
    QCOMPARE(request.formValue(QStringLiteral("item_bold")), QStringLiteral("bold"));
    QCOMPARE(request.formValue(QStringLiteral("title")), validTitle);
    // The blank paragraph at the end was already dropped by the save, so it does not reach the
    // site.
    QCOMPARE(request.formValue(QStringLiteral("contents")), QStringLiteral("<p>소개</p>"));
    // The environment variable and the configuration are shared by the whole process, so both are
    // put back for the tests that follow.
    qunsetenv("PAXENDO_ENGINE_JOURNAL");
    QVERIFY(m_site->rewriteConf(QByteArray()));
}

// Three ways for the page to give no usable content: it does not load, it has no reader function,
// or the reader returns a number. Only the last two connect to the bridge.
void tst_ContentDetailEditor::unreadablePageKeepsTheDescription_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("connects");
    QTest::newRow("page not found") << QString() << false;
    QTest::newRow("no getEditorData()") << "withoutreader.html" << true;
    QTest::newRow("a number for content") << "numberreader.html" << true;
}

void tst_ContentDetailEditor::unreadablePageKeepsTheDescription()
{
    QFETCH(QString, page);
    QFETCH(bool, connects);
    // The replacement page has to be in place before the editor is shown, as that starts the
    // loading. The shared editor has its page already, which is why this test makes a new one.
    scriptEditorPage(m_site->server(), page);
    ContentDetailEditor editor;
    // The page starts loading when the editor is first shown.
    editor.show();
    auto *view = editor.findChild<QWebEngineView *>(QStringLiteral("contentEditor"));
    QVERIFY(view);
    // Attaching the spy after show() misses nothing, because the load finishes through the event
    // loop, which does not run until the wait below.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), pageStartMs);
    if (connects)
        QTRY_VERIFY(editor.editorBridge()->isPageConnected());
    // The replacement is withdrawn as soon as the page is loaded, so that editors opened later get
    // the normal page.
    m_site->server().unscript(pagePath);
    QSharedPointer<CONTENT_DATA> record = newEntry(validTitle, QStringLiteral("<p>지킬 설명</p>"));
    editor.setContentItem(record->item);
    editor.findChild<QLineEdit *>(QStringLiteral("relatedSearchWordLineEdit"))
        ->setText(QStringLiteral("새 검색어"));
    QSignalSpy saved(&editor, &ContentDetailEditor::fireContentDetailEditorSave);

    editor.onContentEditorSave();

    QCOMPARE(saved.count(), 1);
    // A failed read must not be taken for empty content. The old description stays, while the
    // keywords show that the rest of the save went through.
    QCOMPARE(record->description, QStringLiteral("<p>지킬 설명</p>"));
    QCOMPARE(record->keywords, QStringLiteral("새 검색어"));
}

// The entry is set before the editor is shown, at a time when nothing is loading yet. The
// description and the picture both have to be held back and given to the page once it connects.
void tst_ContentDetailEditor::entryShownBeforeThePageIsReadyReachesIt()
{
    ContentDetailEditor editor;
    QSharedPointer<CONTENT_DATA> record
        = newEntry(validTitle, QStringLiteral("<p>일찍 보인 설명</p>"));
    editor.setContentItem(record->item);
    QVERIFY(!editor.editorBridge()->isPageConnected());
    // A save before the page is there keeps the description.
    editor.onContentEditorSave();
    QCOMPARE(record->description, QStringLiteral("<p>일찍 보인 설명</p>"));
    // With no page there is no caret either, so the picture is expected after the end of the
    // description.
    editor.insertPictureTags({ QStringLiteral("<img src=\"http://127.0.0.1:1/c.png\">") });
    editor.show();

    QTRY_VERIFY_WITH_TIMEOUT(editor.editorBridge()->isPageConnected(), pageStartMs);

    const QString expected
        = QStringLiteral("<p>일찍 보인 설명</p><img src=\"http://127.0.0.1:1/c.png\">");
    // The content can arrive a little after the connection is reported, so it is polled. The save
    // that follows then reads the page, and the picture becomes part of the record.
    QTRY_COMPARE(pageContent(editor), expected);
    editor.onContentEditorSave();
    QCOMPARE(record->description, expected);
}

void tst_ContentDetailEditor::snapshotCountOutlivesTheEditor()
{
    // The snapshot test has set the shared editor's spin box to 4, so a stored count is removed
    // first to see the default of 3.
    QSettings().remove(QLatin1String(SettingsKeys::snapCount.name));
    {
        // The inner scope destroys the editor before the setting is read, so the value has to be
        // stored by the time the editor is gone.
        ContentDetailEditor editor;
        auto *count
            = editor.findChild<CustomSpinBox *>(QStringLiteral("extractSnapshotCountSpinBox"));
        QCOMPARE(count->value(), 3);
        count->setValue(5);
    }
    QCOMPARE(SettingsKeys::snapCount.read(), 5);
    // A new editor must take its starting count from the stored 5, not from the default.
    ContentDetailEditor reopened;
    QCOMPARE(
        reopened.findChild<CustomSpinBox *>(QStringLiteral("extractSnapshotCountSpinBox"))->value(),
        5);
}

// The generated meta-object code is included after the macro because the class with Q_OBJECT is
// declared in a source file; Qt Test finds the test slots through it.
PAXENDO_WEBENGINE_TEST_MAIN(tst_ContentDetailEditor)
#include "tst_contentdetaileditor.moc"
