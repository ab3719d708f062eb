/*
 * Presses the upload view's register button as a user would and checks the outcome in three
 * places: the requests the simulated site received, the alerts shown, and the journal the upload
 * engine writes. The site, the login and the engine are set up once for the run, while init() and
 * cleanup() give a case its own view, alert catcher, settings and journal. A case fills the list
 * with addEntries(), changes entries or the editor, calls registerAndWait(), and then compares
 * sentTitles(), uploads() and the rows left. A registered entry leaves the list, so row numbers
 * shift during a run.
 */
#include "compose/uploadview.h"

#include "compose/contentlistmodel.h"
#include "data/settingskeys.h"
#include "editor/contentdetaileditor.h"
#include "editor/titlecolorpicker.h"
#include "frame/busyindicator.h"
#include "site/wwcontrolfactory.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginetestmain.h"
#include "tests/compose/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

// Being at namespace scope, it is constructed before main() runs, and so before the settings are
// first touched here.
IsolatedHome home;

const QByteArray writePath = "/module/contents_write.php";
const QString completed = QStringLiteral("컨텐츠 등록이 완료되었습니다.");
const QString noContent
    = QStringLiteral("게시물 내용이 없습니다. 내용 작성후 변경사항 저장 버튼을 눌러주세요.");
const QString description = QStringLiteral("<p>자료 설명</p>");
const QString networkFailure = QStringLiteral("네트워크 통신에 실패 하였습니다.");
// init() writes the same text as the title header setting, so an entry made from the folder 첫째 is
// titled "[등록 시험 자료]첫째". Change the two together.
const QString header = QStringLiteral("[등록 시험 자료]");

// One upload handed to the engine: its file indexes and when it began.
struct Upload {
    QDateTime start;
    int files = 0;
    // Becomes true when the first argument of the engine's UpLoadEnd call is "demo", the user
    // initTestCase() logs in as; another first argument leaves it false.
    bool ended = false;
};

} // namespace

// The registration sequence of the upload view against sitesim, with the
// reference upload engine writing its journal.
class tst_UploadViewRegistration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void emptyListSaysSo();
    void nothingCheckedEndsSilently();
    void checkedEntriesAreRegisteredOneSecondApart();
    void rejectedEntryIsUncheckedAndKept();
    void entryWithoutDescriptionStopsTheSequence();
    void aTickDuringAStepStartsNothing();
    void footerGoesOnceWithEveryAttempt();
    void editorValuesReachTheRequest();
    void siteStoppedMidRunNamesTheEntriesLeft();
    void refusedTitleIsNotRegisteredUnderTheOldOne();
    void editorButtonsAreDisabledFromTheFirstSave();

private:
    void addEntries(const QStringList &names);
    void registerAndWait();
    QStringList sentTitles() const;
    QList<Upload> uploads() const;
    int rows() const { return m_model->rowCount(); }
    QSharedPointer<CONTENT_DATA> entry(int row) const { return m_model->content(row); }

    // The folders in here are made once and shared by the cases, which must therefore leave them
    // as they are.
    QTemporaryDir m_dir;
    QString m_journal;
    SiteFixture *m_site = nullptr;
    AlertCatcher *m_alerts = nullptr;
    UploadView *m_view = nullptr;
    ContentListModel *m_model = nullptr;
};

// The journal variable is put into the environment before the engine is initialised, and the site
// must be ready before the control logs in to it.
void tst_UploadViewRegistration::initTestCase()
{
    initSettingsStore();
    QVERIFY(m_dir.isValid());
    // Two files per folder: the checks on Upload::files later count on that number.
    for (const char *name : { "첫째", "둘째", "셋째", "넷째", "다섯째" }) {
        const QString folder = m_dir.filePath(QString::fromUtf8(name));
        QVERIFY(writeTestFile(folder + QStringLiteral("/a.mp4"), "first file"));
        QVERIFY(writeTestFile(folder + QStringLiteral("/b.mp4"), "second"));
    }
    m_journal = m_dir.filePath(QStringLiteral("journal.jsonl"));
    qputenv("PAXENDO_ENGINE_JOURNAL", m_journal.toLocal8Bit());
    m_site = new SiteFixture("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n");
    QVERIFY(m_site->isReady());
    const QSharedPointer<IWWControl> control = wwControlFactory::instance()->defaultControl();
    QVERIFY(control->initUploadEngine());
    QString nickname;
    QString message;
    QVERIFY(control->login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
}

void tst_UploadViewRegistration::cleanupTestCase()
{
    delete m_site;
}

// The settings are written before the view is built, so the view and the entries it makes start
// from them. The title header and the description header supply what an entry needs to be accepted
// without any typing.
void tst_UploadViewRegistration::init()
{
    // Long enough for the editor's title rule, and every entry has a description.
    SettingsKeys::titleHeader.write(QStringLiteral("[등록 시험 자료]"));
    SettingsKeys::contentHeaderCheck.write(true);
    SettingsKeys::contentHeader.write(description);
    // uploads() reads the whole journal, so what an earlier case left there would be counted
    // again. The recorded requests are dropped for the same reason; they would also include the
    // login, and emptyListSaysSo() expects no request at all.
    QFile::remove(m_journal);
    m_site->server().clearRequests();
    m_alerts = new AlertCatcher;
    m_view = new UploadView;
    // The model is reached through the tree view, so the cast gives null if the view shows a model
    // of another class, such as a proxy; the check below stops the case then.
    m_model = qobject_cast<ContentListModel *>(
        m_view->findChild<QTreeView *>(QStringLiteral("contentListView"))->model());
    QVERIFY(m_model);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void tst_UploadViewRegistration::cleanup()
{
    delete m_view;
    delete m_alerts;
    // A case may have scripted the answer to this path, and the server outlives the case. Clearing
    // the settings likewise removes the footer that one case turns on.
    m_site->server().unscript(writePath);
    QSettings().clear();
}

// Expects an empty list, because the row count at the end is compared with the number of names
// given. Rows follow the order of the names, which the cases rely on when they address an entry by
// row.
void tst_UploadViewRegistration::addEntries(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << m_dir.filePath(name);
    m_view->addContentsFromPaths(paths);
    // The scan goes on after addContentsFromPaths() returns, so the rows can be counted only once
    // it has ended.
    QTRY_VERIFY(!m_view->isScanning());
    QCOMPARE(rows(), names.size());
}

// The view is disabled from the click until the sequence ends, so its being enabled again marks
// the end. With a second between entries, five of them take over four seconds, hence a limit well
// above the usual five of QTRY_VERIFY.
void tst_UploadViewRegistration::registerAndWait()
{
    m_view->findChild<QPushButton *>(QStringLiteral("registerContentButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_view->isEnabled(), 20000);
}

// Lists attempts, not successes: a request the site refused is in here too, while an entry stopped
// before sending is not.
QStringList tst_UploadViewRegistration::sentTitles() const
{
    QStringList titles;
    for (const sitesim::Request &request : m_site->server().requests(writePath))
        titles << request.formValue(QStringLiteral("title"));
    return titles;
}

// Rebuilds the uploads from the journal, which holds one JSON object per line. UpLoadInit() opens
// a new record, and the calls after it count towards the latest record until the next
// UpLoadInit(). A journal that cannot be opened gives an empty list, which is the normal result
// when nothing was uploaded.
QList<Upload> tst_UploadViewRegistration::uploads() const
{
    QList<Upload> found;
    QFile file(m_journal);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // An empty piece, as split() leaves after a final line break, parses to an empty object; its
    // call name is empty and matches none of the branches.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        const QString name = call.value(QLatin1String("call")).toString();
        if (name == QLatin1String("UpLoadInit()"))
            found << Upload { QDateTime::fromString(
                call.value(QLatin1String("time")).toString(), Qt::ISODateWithMs) };
        else if (name.startsWith(QLatin1String("UpLoadInfo")) && !found.isEmpty())
            ++found.last().files;
        else if (name.startsWith(QLatin1String("UpLoadEnd")) && !found.isEmpty())
            found.last().ended = call.value(QLatin1String("args")).toArray().first() == "demo";
    }
    return found;
}

// Clicks directly instead of using registerAndWait(): the message must be there, and the view
// enabled, as soon as the click returns.
void tst_UploadViewRegistration::emptyListSaysSo()
{
    m_view->findChild<QPushButton *>(QStringLiteral("registerContentButton"))->click();

    QCOMPARE(m_alerts->texts(), QStringList { QStringLiteral("등록된 컨텐츠가 없습니다.") });
    QVERIFY(m_view->isEnabled());
    QVERIFY(m_site->server().requests().isEmpty());
}

void tst_UploadViewRegistration::nothingCheckedEndsSilently()
{
    addEntries({ QStringLiteral("첫째"), QStringLiteral("둘째") });
    // New entries start out checked, so both have to be unchecked by hand.
    m_model->setChecked(0, false);
    m_model->setChecked(1, false);

    registerAndWait();

    QVERIFY(m_alerts->texts().isEmpty());
    QCOMPARE(rows(), 2);
    QVERIFY(sentTitles().isEmpty());
    QVERIFY(!m_view->findChild<BusyIndicator *>(QStringLiteral("busyIndicator"))->isVisible());
}

void tst_UploadViewRegistration::checkedEntriesAreRegisteredOneSecondApart()
{
    addEntries({ QStringLiteral("첫째"), QStringLiteral("둘째"), QStringLiteral("셋째") });
    auto *busy = m_view->findChild<BusyIndicator *>(QStringLiteral("busyIndicator"));
    // Part of the view's window, in the middle of the content list: it moves
    // with the window and lies below any dialog, which a window of its own
    // did not.
    auto *list = m_view->findChild<QWidget *>(QStringLiteral("contentListView"));
    // The indicator's geometry is in its parent's coordinates, which is why it can be compared
    // with the list's own rectangle. One pixel is allowed for integer halving: in a list 301 wide
    // the centre is 150, while an indicator 40 wide placed at 130 has its centre at 149.
    const auto centredOverTheView = [&] {
        return !busy->isWindow() && busy->parentWidget() == list
            && (busy->geometry().center() - list->rect().center()).manhattanLength() <= 1;
    };
    // Latched by the timer below: one sample that finds a request already at the site, the
    // indicator visible and centred, and the view disabled is enough. Sampling is needed because
    // all of this is over when registerAndWait() returns.
    bool busyWhileSending = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (!m_site->server().requests(writePath).isEmpty() && !busyWhileSending)
            busyWhileSending = busy->isVisible() && centredOverTheView() && !m_view->isEnabled();
    });
    watch.start(5);

    registerAndWait();

    QCOMPARE(sentTitles(),
        QStringList({ QStringLiteral("[등록 시험 자료]첫째"),
            QStringLiteral("[등록 시험 자료]둘째"), QStringLiteral("[등록 시험 자료]셋째") }));
    QCOMPARE(m_alerts->texts(), QStringList { completed });
    QCOMPARE(rows(), 0);
    QVERIFY(busyWhileSending);
    QVERIFY(!busy->isVisible());
    // The gap is taken between the engine's own UpLoadInit() times, so it measures when uploads
    // really began and not when the timer was due.
    const QList<Upload> sent = uploads();
    QCOMPARE(sent.size(), 3);
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).files, 2);
        QVERIFY(sent.at(i).ended);
        if (i > 0) {
            // A loaded machine only lengthens the gap, so it has no ceiling here.
            const qint64 gap = sent.at(i - 1).start.msecsTo(sent.at(i).start);
            qInfo("entry %d began %lld ms after the one before", i + 1, gap);
            QVERIFY2(gap >= 1000, qPrintable(QString::number(gap)));
        }
    }
}

// A refusal by the site does not stop the sequence: the third entry is still sent, and the engine
// is started for the two accepted entries alone. The site's message comes first and the summary
// last.
void tst_UploadViewRegistration::rejectedEntryIsUncheckedAndKept()
{
    addEntries({ QStringLiteral("첫째"), QStringLiteral("둘째"), QStringLiteral("셋째") });
    // The site refuses an entry without a sub category code.
    entry(1)->subCateCode.clear();

    registerAndWait();

    QCOMPARE(sentTitles().size(), 3);
    QCOMPARE(m_alerts->texts(),
        QStringList({ QStringLiteral("분류를 선택해 주세요."),
            QStringLiteral("컨텐츠 3개 중 2개를 등록했습니다.\n"
                           "등록하지 못한 컨텐츠 1개는 목록에 남아 있습니다:\n- ")
                + header + QStringLiteral("둘째") }));
    // The two registered entries are gone, so the refused one has moved from row 1 to row 0.
    QCOMPARE(rows(), 1);
    QCOMPARE(entry(0)->title, QStringLiteral("[등록 시험 자료]둘째"));
    QVERIFY(!m_model->isChecked(0));
    QCOMPARE(uploads().size(), 2);
}

// Unlike a refusal by the site, a missing description is found before anything is sent and ends
// the whole run. A text of nothing but spaces and line breaks counts as missing.
void tst_UploadViewRegistration::entryWithoutDescriptionStopsTheSequence()
{
    addEntries({ QStringLiteral("첫째"), QStringLiteral("둘째"), QStringLiteral("셋째") });
    entry(1)->description = QStringLiteral("  \n ");

    registerAndWait();

    QCOMPARE(sentTitles(), QStringList { QStringLiteral("[등록 시험 자료]첫째") });
    // The summary says one of two, not of three: the third entry was never reached, so it is
    // neither counted nor named.
    QCOMPARE(m_alerts->texts(),
        QStringList({ noContent,
            QStringLiteral("컨텐츠 2개 중 1개를 등록했습니다.\n"
                           "등록하지 못한 컨텐츠 1개는 목록에 남아 있습니다:\n- ")
                + header + QStringLiteral("둘째") }));
    QCOMPARE(rows(), 2);
    // The failed entry loses its check mark, while the one not reached keeps it and would be taken
    // by the next run.
    QVERIFY(!m_model->isChecked(0));
    QVERIFY(m_model->isChecked(1));
    QCOMPARE(uploads().size(), 1);
}

// The site answers slowly; a tick of the registration timer that comes while
// the first step waits must not send that step's entry again.
void tst_UploadViewRegistration::aTickDuringAStepStartsNothing()
{
    sitesim::Answer slow = sitesim::Answer::json(
        R"({"error":"","msg":"ok","file_idx":[7,8],"enc_key":"K","userid":"demo"})");
    // Longer than the one second between entries, so the registration timer has time to come due
    // while the first answer is still outstanding.
    slow.delayMs = 1500;
    m_site->server().answer(writePath, slow);
    addEntries({ QStringLiteral("첫째"), QStringLiteral("둘째") });
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] {
        // Exactly one request recorded means the first entry has been sent and its delayed answer
        // is still awaited. The slot is called by hand at that moment, once, so the overlap does
        // not depend on the real timer.
        if (m_site->server().requests(writePath).size() == 1 && ticks == 0) {
            ++ticks;
            m_view->onNextRegisterContent();
        }
    });
    tick.start(5);

    registerAndWait();

    // Without this check the case could pass with the overlap never having happened.
    QCOMPARE(ticks, 1);
    QCOMPARE(sentTitles(),
        QStringList(
            { QStringLiteral("[등록 시험 자료]첫째"), QStringLiteral("[등록 시험 자료]둘째") }));
    QCOMPARE(m_alerts->texts(), QStringList { completed });
    QCOMPARE(uploads().size(), 2);
}

// The footer is added to what is sent at every attempt, once; the entry
// keeps the description the user wrote.
void tst_UploadViewRegistration::footerGoesOnceWithEveryAttempt()
{
    SettingsKeys::contentFooterCheck.write(true);
    SettingsKeys::contentFooter.write(QStringLiteral("<p>꼬리말</p>"));
    addEntries({ QStringLiteral("첫째") });
    const QString written = entry(0)->description;
    entry(0)->subCateCode.clear();

    // Two refused attempts, then one accepted. A refusal unchecks the entry, so it must be checked
    // again before the next click or nothing would be sent.
    registerAndWait();
    m_model->setChecked(0, true);
    registerAndWait();
    QCOMPARE(entry(0)->description, written);
    entry(0)->subCateCode = QStringLiteral("0101");
    m_model->setChecked(0, true);
    registerAndWait();

    const QList<sitesim::Request> sent = m_site->server().requests(writePath);
    QCOMPARE(sent.size(), 3);
    // Had the footer been stored in the entry, the second request would carry it twice and the
    // third three times.
    for (const sitesim::Request &request : sent)
        QCOMPARE(request.formValue(QStringLiteral("contents")),
            written + QStringLiteral("<p>꼬리말</p>"));
    QCOMPARE(rows(), 0);
    QCOMPARE(uploads().size(), 1);
}

// The register button first stores what the editor shows: the search words
// and the title items reach the site as it records them.
void tst_UploadViewRegistration::editorValuesReachTheRequest()
{
    addEntries({ QStringLiteral("첫째") });
    ContentDetailEditor *editor = m_view->detailEditor();
    // The editor takes up the first entry some time after the scan; text set before that would not
    // belong to this entry.
    QTRY_COMPARE(editor->contentItem(), m_model->content(0)->item);
    // The leading, doubled and trailing spaces are deliberate: the words must arrive joined by
    // single commas, with no empty word between them.
    editor->findChild<QLineEdit *>(QStringLiteral("relatedSearchWordLineEdit"))
        ->setText(QStringLiteral(" 액션  스릴러 한국 "));
    auto *picker = editor->findChild<TitleColorPicker *>(QStringLiteral("titleColorPicker"));
    picker->setColorIndex(2);
    picker->setBold(true);

    registerAndWait();

    QCOMPARE(m_alerts->texts(), QStringList { completed });
    const QList<sitesim::Request> sent = m_site->server().requests(writePath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(
        sent.first().formValue(QStringLiteral("rel_keyword")), QStringLiteral("액션,스릴러,한국"));
    QCOMPARE(sent.first().formValue(QStringLiteral("item_color")), QStringLiteral("#DB676F"));
    QCOMPARE(sent.first().formValue(QStringLiteral("item_bold")), QStringLiteral("bold"));
    QCOMPARE(sent.first().formValue(QStringLiteral("contents")), description);
}

// The site goes away after the second of five registrations: the two are
// registered, each other entry says why it was not, and the closing message
// names them instead of announcing completion.
void tst_UploadViewRegistration::siteStoppedMidRunNamesTheEntriesLeft()
{
    // A second site for this case, so that m_site stays up for the others. Logging in again moves
    // the control's session to it.
    auto stopping
        = std::make_unique<SiteFixture>("[engine]\nfolder=" PAXENDO_REFERENCE_ENGINE_DIR "\n");
    QVERIFY(stopping->isReady());
    QString nickname;
    QString message;
    QVERIFY(wwControlFactory::instance()->defaultControl()->login(
        QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    const QStringList names { QStringLiteral("첫째"), QStringLiteral("둘째"),
        QStringLiteral("셋째"), QStringLiteral("넷째"), QStringLiteral("다섯째") };
    addEntries(names);
    // Between the second registration and the third step lies a second.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // Five entries less two registered leaves three rows. Failed entries stay in the list, so
        // the condition holds until the timer is stopped and stop() is called repeatedly.
        if (rows() == 3)
            stopping->server().stop();
    });
    watch.start(5);

    registerAndWait();

    QCOMPARE(stopping->server().requests(writePath).size(), 2);
    QCOMPARE(rows(), 3);
    const QStringList alerts = m_alerts->texts();
    // One network failure for each of the three entries left, then the closing summary.
    QCOMPARE(alerts.size(), 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(alerts.at(i), networkFailure);
        QVERIFY(!m_model->isChecked(i));
        // Row 0 now holds the third folder, so row i corresponds to names.at(i + 2).
        QVERIFY(alerts.last().contains(QStringLiteral("\n- ") + header + names.at(i + 2)));
    }
    QVERIFY(alerts.last() != completed);
    QVERIFY2(alerts.last().startsWith(QStringLiteral("컨텐츠 5개 중 2개를 등록했습니다.")),
        qPrintable(alerts.last()));
    // Both sites share the host's cookie: the case's own session comes back.
    watch.stop();
    // The timer has to be stopped before this, since its lambda goes through this pointer and
    // rows() is still 3.
    stopping.reset();
    QVERIFY(wwControlFactory::instance()->defaultControl()->login(
        QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
}

// A title the editor refuses is not sent under the title stored before: the
// entry stays with its message, the typed title still in the editor.
void tst_UploadViewRegistration::refusedTitleIsNotRegisteredUnderTheOldOne()
{
    addEntries({ QStringLiteral("첫째"), QStringLiteral("둘째") });
    ContentDetailEditor *editor = m_view->detailEditor();
    QTRY_COMPARE(editor->contentItem(), m_model->content(0)->item);
    auto *title = editor->findChild<QLineEdit *>(QStringLiteral("contentTitleEdit"));
    // 200 syllables, well past the 90 characters the editor accepts.
    const QString typed(200, QChar(0xAC00));
    title->setText(typed);

    registerAndWait();

    // The refused title holds back its own entry alone; the second is still registered.
    QCOMPARE(sentTitles(), QStringList { header + QStringLiteral("둘째") });
    QCOMPARE(m_alerts->texts().value(0), QStringLiteral("게시물 제목은 90자 이하 입니다."));
    QVERIFY2(
        m_alerts->texts().size() == 2, qPrintable(m_alerts->texts().join(QLatin1String(" / "))));
    QVERIFY2(
        m_alerts->texts().last().contains(QStringLiteral("\n- ") + header + QStringLiteral("첫째")),
        qPrintable(m_alerts->texts().last()));
    QCOMPARE(rows(), 1);
    QVERIFY(!m_model->isChecked(0));
    // The stored title is the old one, yet the line edit must keep the typed text so that the user
    // can shorten it.
    QCOMPARE(entry(0)->title, header + QStringLiteral("첫째"));
    QCOMPARE(editor->contentItem(), m_model->content(0)->item);
    QCOMPARE(title->text(), typed);
}

// The register button's own save of the editor waits for the page; the
// editor's buttons are already disabled then, with the whole view.
void tst_UploadViewRegistration::editorButtonsAreDisabledFromTheFirstSave()
{
    addEntries({ QStringLiteral("첫째") });
    ContentDetailEditor *editor = m_view->detailEditor();
    QTRY_COMPARE(editor->contentItem(), m_model->content(0)->item);
    QStringList enabledAtSave;
    // The names are collected here and compared after the run, because a failing check inside the
    // lambda would return from the lambda and not from the case.
    connect(editor, &ContentDetailEditor::fireContentDetailEditorSave, this, [&] {
        for (const char *name : { "searchPosterButton", "extractSnapshotButton" }) {
            if (editor->findChild<QPushButton *>(QLatin1String(name))->isEnabled())
                enabledAtSave << QLatin1String(name);
        }
    });

    registerAndWait();

    QVERIFY2(m_alerts->texts() == QStringList { completed },
        qPrintable(m_alerts->texts().join(QLatin1String(" / "))));
    QCOMPARE(enabledAtSave, QStringList());
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_UploadViewRegistration)
#include "tst_uploadviewregistration.moc"
