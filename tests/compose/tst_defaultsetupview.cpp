/*
 * Runs the default setup view against a simulated site and an isolated settings store, checking
 * what its left half (categories, title, snapshots) and right half (two web editors) show, save
 * and reset. initTestCase() brings up the settings, the site, a login and one view whose pages
 * stay loaded, and init() returns settings and editors to empty before each test. Left-half tests
 * mostly build a view of their own, because the stored values are read at construction. Editor
 * content changes asynchronously, so the tests poll it through editorText() instead of comparing
 * once, except where the timing itself is being checked.
 */
#include "compose/defaultsetupview.h"

#include "compose/newcontententry.h"
#include "data/settingskeys.h"
#include "editor/categorycombobox.h"
#include "editor/customspinbox.h"
#include "editor/imageuploaddialog.h"
#include "editor/titlecolorpicker.h"
#include "editor/webeditorbridge.h"
#include "site/wwcontrolfactory.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginetestmain.h"
#include "tests/editor/webpagetools.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

using sitesim::Answer;

namespace {

// Constructed during static initialization, so it is in place before main() starts and before
// initSettingsStore() or any QSettings object is used.
IsolatedHome home;
const QByteArray pagePath = "/contents/uploadEditor.html";
// An upper limit of 30 seconds, not a fixed delay: the waits that use it end as soon as their
// condition holds.
const int pageStartMs = 30000;

// What the left half shows, in one line: main / sub / adult (checked,
// enabled) / colour / bold / title header / title footer / snapshots, count.
QString leftHalfOf(DefaultSetupView &view)
{
    // Widgets are looked up by object name and used without a null check, so renaming one in the
    // view means changing the names here too.
    auto *adult = view.findChild<QCheckBox *>(QStringLiteral("checkBoxDefaultAdult"));
    auto *picker = view.findChild<TitleColorPicker *>(QStringLiteral("defaultTitleColorPicker"));
    // The separator has a blank on each side, so the slash inside a name such as "최신/미개봉" does not
    // count as one. adultRuleFollowsTheMainCategory() splits the line again and relies on the
    // order: index 1 is the sub category, index 2 the adult box.
    return QStringList {
        view.findChild<QComboBox *>(QStringLiteral("defaultMainCateComboBox"))->currentText(),
        view.findChild<QComboBox *>(QStringLiteral("defaultSubCateComboBox"))->currentText(),
        QStringLiteral("adult %1 %2")
            .arg(adult->isChecked() ? "on" : "off", adult->isEnabled() ? "enabled" : "disabled"),
        QStringLiteral("colour %1").arg(picker->colorIndex()),
        picker->isBold() ? QStringLiteral("bold") : QStringLiteral("normal"),
        view.findChild<QLineEdit *>(QStringLiteral("lineEditDefaultTitleHeader"))->text(),
        view.findChild<QLineEdit *>(QStringLiteral("lineEditDefaultTitleFooter"))->text(),
        QStringLiteral("snapshots %1 %2")
            .arg(view.findChild<QCheckBox *>(QStringLiteral("checkBoxPreSnapshot"))->isChecked()
                    ? "on"
                    : "off")
            .arg(view.findChild<CustomSpinBox *>(QStringLiteral("spinBoxPreSnapshotCount"))
                     ->value()),
    }
        .join(QStringLiteral(" / "));
}

// Holds just the keys really written, without the fallbacks that SettingsKeys supplies on reading.
// The map sorts by key, so two snapshots compare equal regardless of the order in which values
// were written.
QVariantMap storedSettings()
{
    QSettings store;
    QVariantMap values;
    for (const QString &key : store.allKeys())
        values.insert(key, store.value(key));
    return values;
}

// Adds or overwrites the given keys and leaves others alone; a test starts from exactly these
// values because init() has cleared the store.
void store(const QVariantMap &values)
{
    QSettings settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

// The editor's content as it would be stored (an empty editor holds an
// empty paragraph).
QString editorText(WebEditorBridge *editor)
{
    // A failed read becomes a text that no test expects, so it cannot pass for an empty editor.
    // Inside QTRY_COMPARE it simply leads to another attempt.
    const WebEditorBridge::Read read = editor->readNow();
    return read.ok ? WebEditorBridge::withoutEmptyParagraphs(read.html)
                   : QStringLiteral("(failed read)");
}

// Shows the page and waits until both editors took the stored texts, which
// they get 200 ms later: they are filled with other text first.
void showAndWaitForTheEditors(DefaultSetupView &view, const QString &header, const QString &footer)
{
    // Without this marker text an editor that already held the expected content would end the wait
    // at once, and the delayed load would then arrive in the middle of the caller's next steps.
    for (WebEditorBridge *editor : { view.headerEditor(), view.footerEditor() })
        editor->replaceContent(QStringLiteral("<p>before</p>"));
    // Both markers must be readable before the signal goes out, so that a later change of content
    // can be put down to the signal.
    QTRY_COMPARE(editorText(view.headerEditor()), QStringLiteral("<p>before</p>"));
    QTRY_COMPARE(editorText(view.footerEditor()), QStringLiteral("<p>before</p>"));
    // Emitting the signal directly stands for the page being shown again, without hiding the view
    // or reloading its web pages.
    emit view.fireVisible();
    QTRY_COMPARE(editorText(view.footerEditor()), footer);
    QTRY_COMPARE(editorText(view.headerEditor()), header);
}

QCheckBox *box(DefaultSetupView &view, const char *name)
{
    return view.findChild<QCheckBox *>(QLatin1String(name));
}

void click(DefaultSetupView &view, const char *button)
{
    view.findChild<QPushButton *>(QLatin1String(button))->click();
}

} // namespace

// The default setup view over sitesim's editor page and the category
// database: what each half shows, stores and resets.
class tst_DefaultSetupView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the first test, init() before every test function
    // and again for every data row, and cleanupTestCase() once at the end. A slot ending in _data
    // supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void leftHalfFromTheSettings_data();
    void leftHalfFromTheSettings();
    void adultRuleFollowsTheMainCategory_data();
    void adultRuleFollowsTheMainCategory();
    void leftSaveStoresEveryKeyForNewEntries();
    void resetsStoreNothing();
    void shownPageReloadsTheRightHalf();
    void editorPagesComeWithTheFirstShow();
    void rightSaveStoresWithoutEmptyParagraphs_data();
    void rightSaveStoresWithoutEmptyParagraphs();
    void unreadablePageKeepsTheStoredHeader();
    void headerPicturesGoIntoTheHeader();

private:
    // A view whose two editor pages are connected.
    std::unique_ptr<DefaultSetupView> shownView();

    // Created in initTestCase() and not with the test object, because the settings store has to be
    // initialized first. cleanupTestCase() deletes it.
    SiteFixture *m_site = nullptr;
    QTemporaryDir m_files;
    // The right half's tests share one view: its pages take seconds to start.
    std::unique_ptr<DefaultSetupView> m_view;
};

// The order matters: settings store, then site, then login, then the view whose pages are loaded
// from that site. If a check fails here, Qt Test skips the test functions.
void tst_DefaultSetupView::initTestCase()
{
    initSettingsStore();
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    QVERIFY(m_files.isValid());
    QString nickname;
    QString message;
    QVERIFY(wwControlFactory::instance()->defaultControl()->login(
        QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    // shownView() only warns when the pages do not connect, so the two checks below are what stops
    // the run.
    m_view = shownView();
    QVERIFY(m_view->headerEditor()->isPageConnected());
    QVERIFY(m_view->footerEditor()->isPageConnected());
}

void tst_DefaultSetupView::init()
{
    // Settings go first, so nothing stored by the previous test or data row is left for the next
    // one to read.
    QSettings().clear();
    // Withdraws the scripted answer that unreadablePageKeepsTheStoredHeader() may have set, so
    // views made later load the ordinary editor page again.
    m_site->server().unscript(pagePath);
    // The shared view keeps its editor content between tests. The reset empties the pages with a
    // delay, so the waits below make sure no old text reaches the next test.
    m_view->onButtonContentDefaultReset();
    QTRY_COMPARE(editorText(m_view->headerEditor()), QString());
    QTRY_COMPARE(editorText(m_view->footerEditor()), QString());
}

void tst_DefaultSetupView::cleanupTestCase()
{
    // The view goes before the site its pages came from. Left to the member's destructor, it would
    // outlive the site, since that runs only after this function.
    m_view.reset();
    delete m_site;
}

std::unique_ptr<DefaultSetupView> tst_DefaultSetupView::shownView()
{
    auto view = std::make_unique<DefaultSetupView>();
    view->show();
    // qWaitFor() keeps the event loop running, which the pages need in order to load. After a
    // timeout the view is still returned, and the caller decides whether an unconnected page is a
    // failure.
    if (!QTest::qWaitFor(
            [&view] {
                return view->headerEditor()->isPageConnected()
                    && view->footerEditor()->isPageConnected();
            },
            pageStartMs))
        qWarning("the editor pages did not connect");
    return view;
}

void tst_DefaultSetupView::leftHalfFromTheSettings_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("shown");
    // With no key stored, the view picks the first main category and its first sub category, and
    // the snapshot count shows 3.
    QTest::newRow("nothing stored: the first categories")
        << QVariantMap()
        << "영화 / 최신/미개봉 / adult off enabled / colour 0 / normal /  /  / snapshots off 3";
    // The header and footer are shown simplified: "  [HD]   " becomes "[HD]", and " 자막  포함 " loses
    // its outer blanks and keeps a single one inside.
    QTest::newRow("every key stored")
        << QVariantMap { { "main_cate", "애니" }, { "sub_cate", "완결 애니" }, { "is_adult", true },
               { "title_color", 4 }, { "title_bold", true }, { "title_header", "  [HD]   " },
               { "title_footer", " 자막  포함 " }, { "snap_check", true }, { "snap_pre_count", 5 } }
        << "애니 / 완결 애니 / adult on enabled / colour 4 / bold / [HD] / 자막 포함 / snapshots "
           "on 5";
    // A stored name missing from the category database selects the first entry, so the line is the
    // same as with nothing stored.
    QTest::newRow("unknown names: the first entries")
        << QVariantMap { { "main_cate", "없는 분류" }, { "sub_cate", "없음" } }
        << "영화 / 최신/미개봉 / adult off enabled / colour 0 / normal /  /  / snapshots off 3";
}

void tst_DefaultSetupView::leftHalfFromTheSettings()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, shown);
    // Must come before the view is constructed, as that is when the left half takes its values;
    // the view is never shown here.
    store(stored);
    DefaultSetupView view;
    QCOMPARE(leftHalfOf(view), shown);
    if (stored.isEmpty()) {
        // New entries fall back to real categories all the same.
        QCOMPARE(SettingsKeys::mainCateOfNewEntry.read(), QStringLiteral("영화"));
        QCOMPARE(SettingsKeys::subCateOfNewEntry.read(), QStringLiteral("최신/미개봉"));
    }
}

void tst_DefaultSetupView::adultRuleFollowsTheMainCategory_data()
{
    QTest::addColumn<QString>("storedMain");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("adult");
    QTest::addColumn<QString>("firstSub");
    QTest::newRow("stored adult category") << "성인" << QStringList() << "adult on disabled"
                                           << "국내";
    QTest::newRow("adult category chosen")
        << QString() << QStringList { "성인" } << "adult on disabled"
        << "국내";
    // Choosing "성인" checks the box and locks it. Moving on to "드라마" unlocks it but does not take
    // the check back, hence "on enabled".
    QTest::newRow("another one chosen after it: enabled, still checked")
        << QString() << QStringList { "성인", "드라마" } << "adult on enabled"
        << "한국드라마";
    QTest::newRow("a sub category's word does not count")
        << QString() << QStringList { "애니" } << "adult off enabled"
        << "방영중 애니";
}

void tst_DefaultSetupView::adultRuleFollowsTheMainCategory()
{
    QFETCH(QString, storedMain);
    QFETCH(QStringList, chosen);
    QFETCH(QString, adult);
    QFETCH(QString, firstSub);
    // Written before construction, so this row tests the rule on the initial selection, while the
    // rows with chosen names test it on a change of selection.
    if (!storedMain.isEmpty())
        SettingsKeys::mainCate.write(storedMain);
    DefaultSetupView view;
    auto *mainBox = view.findChild<QComboBox *>(QStringLiteral("defaultMainCateComboBox"));
    for (const QString &name : qAsConst(chosen)) {
        const int index = mainBox->findText(name);
        // findText() gives -1 for an unknown name, and setting that index would clear the
        // selection instead of choosing a category.
        QVERIFY(index >= 0);
        mainBox->setCurrentIndex(index);
    }
    const QStringList shown = leftHalfOf(view).split(QStringLiteral(" / "));
    QCOMPARE(shown.at(2), adult);
    QCOMPARE(shown.at(1), firstSub);
}

void tst_DefaultSetupView::leftSaveStoresEveryKeyForNewEntries()
{
    DefaultSetupView view;
    auto *mainBox = view.findChild<QComboBox *>(QStringLiteral("defaultMainCateComboBox"));
    // The main category has to be chosen first, because the sub category box is filled with the
    // entries belonging to it.
    mainBox->setCurrentIndex(mainBox->findText(QStringLiteral("드라마")));
    auto *subBox = view.findChild<QComboBox *>(QStringLiteral("defaultSubCateComboBox"));
    subBox->setCurrentIndex(subBox->findText(QStringLiteral("일본드라마")));
    box(view, "checkBoxDefaultAdult")->setChecked(true);
    auto *picker = view.findChild<TitleColorPicker *>(QStringLiteral("defaultTitleColorPicker"));
    picker->setColorIndex(2);
    picker->setBold(true);
    view.findChild<QLineEdit *>(QStringLiteral("lineEditDefaultTitleHeader"))
        ->setText(QStringLiteral("  [1080p]  "));
    view.findChild<QLineEdit *>(QStringLiteral("lineEditDefaultTitleFooter"))
        ->setText(QStringLiteral(" 완결   "));
    box(view, "checkBoxPreSnapshot")->setChecked(true);
    view.findChild<CustomSpinBox *>(QStringLiteral("spinBoxPreSnapshotCount"))->setValue(4);

    click(view, "buttonContentCateAndTitleSave");
    const QVariantMap expected { { "main_cate", "드라마" }, { "sub_cate", "일본드라마" },
        { "is_adult", true }, { "title_color", 2 }, { "title_bold", true },
        { "title_header", "[1080p]" }, { "title_footer", "완결" }, { "snap_check", true },
        { "snap_pre_count", 4 } };
    const QVariantMap stored = storedSettings();
    // Comparing the complete key lists proves that the left save writes these keys and no others,
    // so the right half's content keys stay untouched.
    QCOMPARE(stored.keys(), expected.keys());
    // Values are compared as strings, because a settings file may return a bool or number as text:
    // true and "true" both give "true".
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(stored.value(it.key()).toString(), it.value().toString());

    const QString file = m_files.filePath(QStringLiteral("사랑의 불시착.mkv"));
    // The file has to exist, since a new entry drops the extension only from an existing file's
    // name.
    QFile(file).open(QIODevice::WriteOnly);
    const QSharedPointer<CONTENT_DATA> entry = newContentEntry(file);
    // Header, base name and footer are joined without blanks: "[1080p]" + "사랑의 불시착" + "완결".
    QCOMPARE(entry->title, QStringLiteral("[1080p]사랑의 불시착완결"));
    QCOMPARE(QStringList({ entry->mainCateName, entry->mainCateCode, entry->subCateName,
                 entry->subCateCode }),
        QStringList({ "드라마", "02", "일본드라마", "0203" }));
    QVERIFY(entry->isAdult);
    QCOMPARE(entry->titleColorIndex, 2);
    QVERIFY(entry->titleBold);
}

void tst_DefaultSetupView::resetsStoreNothing()
{
    // Both halves get values that differ from the defaults, so a reset that wrote to the store
    // would show up in the comparison with the snapshot.
    store({ { "main_cate", "애니" }, { "sub_cate", "완결 애니" }, { "is_adult", true },
        { "title_color", 3 }, { "title_bold", true }, { "title_header", "[HD]" },
        { "title_footer", "끝" }, { "snap_check", true }, { "snap_pre_count", 1 },
        { "content_header_check", true }, { "content_footer_check", true },
        { "content_header", "<p>머리말</p>" }, { "content_footer", "<p>꼬리말</p>" } });
    const QVariantMap before = storedSettings();
    DefaultSetupView *view = m_view.get();
    showAndWaitForTheEditors(
        *view, QStringLiteral("<p>머리말</p>"), QStringLiteral("<p>꼬리말</p>"));

    click(*view, "buttonContentCateAndTitleReset");
    QCOMPARE(leftHalfOf(*view),
        QStringLiteral(
            "영화 / 최신/미개봉 / adult off enabled / colour 0 / normal /  /  / snapshots off 3"));
    // This reset covers the right half: the check boxes change at once, the editors only after
    // their pages have handled the change, so those are polled.
    click(*view, "buttonContentDefaultReset");
    QVERIFY(!box(*view, "checkBoxTopContentBodySetup")->isChecked());
    QVERIFY(!box(*view, "checkBoxBottomContentBodySetup")->isChecked());
    QTRY_COMPARE(editorText(view->headerEditor()), QString());
    QTRY_COMPARE(editorText(view->footerEditor()), QString());
    QCOMPARE(storedSettings(), before);

    // Leaving and coming back shows the stored right half again.
    showAndWaitForTheEditors(
        *view, QStringLiteral("<p>머리말</p>"), QStringLiteral("<p>꼬리말</p>"));
    QVERIFY(box(*view, "checkBoxTopContentBodySetup")->isChecked());
    QCOMPARE(storedSettings(), before);
}

void tst_DefaultSetupView::shownPageReloadsTheRightHalf()
{
    DefaultSetupView *view = m_view.get();
    store({ { "content_header_check", true }, { "content_footer_check", false },
        { "content_header", "<p>위</p>" }, { "content_footer", "<p>아래</p>" } });
    // Started before the signal, so the measured time covers the whole delay and cannot come out
    // shorter than it.
    QElapsedTimer sinceShown;
    sinceShown.start();
    emit view->fireVisible();
    QVERIFY(box(*view, "checkBoxTopContentBodySetup")->isChecked());
    QVERIFY(!box(*view, "checkBoxBottomContentBodySetup")->isChecked());
    // Deliberately a single comparison: the check boxes follow the signal at once, but the editor
    // must still be empty because its text comes later.
    QCOMPARE(editorText(view->footerEditor()), QString());
    QTRY_COMPARE(editorText(view->footerEditor()), QStringLiteral("<p>아래</p>"));
    QVERIFY(sinceShown.elapsed() >= 200);
    // No retry is needed, as the header is expected to be filled by the time the footer is. The
    // footer got its text although its box is unchecked: the check does not decide whether the
    // text is shown.
    QCOMPARE(editorText(view->headerEditor()), QStringLiteral("<p>위</p>"));
}

// The editors' pages are made only when the view is first shown, and still
// take the stored texts.
void tst_DefaultSetupView::editorPagesComeWithTheFirstShow()
{
    store({ { "content_header", "<p>처음 위</p>" }, { "content_footer", "<p>처음 아래</p>" } });
    // Needs a view of its own, because the shared one has had its pages since initTestCase().
    DefaultSetupView view;
    QVERIFY(view.findChildren<QWebEngineView *>().isEmpty());

    view.show();
    emit view.fireVisible();

    for (const char *name : { "webEngineTopContentBodySetup", "webEngineBottomContentBodySetup" }) {
        auto *page = view.findChild<QWebEngineView *>(QLatin1String(name));
        QVERIFY2(page, name);
        QCOMPARE(page->height(), 274);
    }
    // The pages only begin loading with this show, so the wait uses the long page limit instead of
    // the usual five seconds of QTRY_COMPARE.
    QTRY_COMPARE_WITH_TIMEOUT(
        editorText(view.headerEditor()), QStringLiteral("<p>처음 위</p>"), pageStartMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        editorText(view.footerEditor()), QStringLiteral("<p>처음 아래</p>"), pageStartMs);
}

void tst_DefaultSetupView::rightSaveStoresWithoutEmptyParagraphs_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("stored");
    QTest::newRow("only an empty paragraph") << "<p><br></p>" << QString();
    // Only empty paragraphs are removed: "<p><br></p><p>안내</p><p><br></p>" is stored as
    // "<p>안내</p>".
    QTest::newRow("text and empty paragraphs") << "<p><br></p><p>안내</p><p><br></p>"
                                               << "<p>안내</p>";
    QTest::newRow("empty editor") << QString() << QString();
}

void tst_DefaultSetupView::rightSaveStoresWithoutEmptyParagraphs()
{
    QFETCH(QString, written);
    QFETCH(QString, stored);
    // Older texts are stored first, so an empty result shows that the save overwrote them and did
    // not just skip an empty editor.
    store({ { "content_header", "<p>이전</p>" }, { "content_footer", "<p>이전</p>" } });
    DefaultSetupView *view = m_view.get();
    view->headerEditor()->replaceContent(written);
    view->footerEditor()->replaceContent(written);
    // The save reads what the pages hold at that moment, so both must have taken the new text
    // before the click.
    QTRY_COMPARE(
        editorText(view->footerEditor()), WebEditorBridge::withoutEmptyParagraphs(written));
    QTRY_COMPARE(
        editorText(view->headerEditor()), WebEditorBridge::withoutEmptyParagraphs(written));
    // Only the top box is checked, so swapped header and footer keys would be noticed below.
    box(*view, "checkBoxTopContentBodySetup")->setChecked(true);

    click(*view, "buttonContentDefaultSave");
    // The check boxes are stored during the click and compared once. The texts are stored after
    // the pages have answered a read, so they are polled.
    QCOMPARE(SettingsKeys::contentHeaderCheck.read(), true);
    QCOMPARE(SettingsKeys::contentFooterCheck.read(), false);
    QTRY_COMPARE(SettingsKeys::contentHeader.read(), stored);
    QTRY_COMPARE(SettingsKeys::contentFooter.read(), stored);
}

void tst_DefaultSetupView::unreadablePageKeepsTheStoredHeader()
{
    // Has to be set before shownView() loads the page. The shared view already has its page and
    // would not be affected.
    WebPageTools::scriptEditorPage(m_site->server(), QStringLiteral("withoutreader.html"));
    SettingsKeys::contentHeader.write(QStringLiteral("<p>지켜야 할 머리말</p>"));
    std::unique_ptr<DefaultSetupView> view = shownView();
    // Shortens the wait for reads that will get no answer; set before the click so that it applies
    // to the save's own reads.
    for (WebEditorBridge *editor : { view->headerEditor(), view->footerEditor() })
        editor->setReadTimeoutMs(1000);
    box(*view, "checkBoxTopContentBodySetup")->setChecked(true);
    click(*view, "buttonContentDefaultSave");
    // Reads of one page are answered in order: once this one has failed,
    // the save's read has too.
    QVERIFY(!view->headerEditor()->readNow().ok);
    QVERIFY(!view->footerEditor()->readNow().ok);
    // The check is stored although the text could not be read, while the old header text survives.
    // The footer had no stored text, and the failed read must not create an empty entry for it.
    QCOMPARE(SettingsKeys::contentHeaderCheck.read(), true);
    QCOMPARE(SettingsKeys::contentHeader.read(), QStringLiteral("<p>지켜야 할 머리말</p>"));
    QVERIFY(!QSettings().contains(QStringLiteral("content_footer")));
}

void tst_DefaultSetupView::headerPicturesGoIntoTheHeader()
{
    DefaultSetupView *view = m_view.get();
    const QString picture = m_files.filePath(QStringLiteral("banner.png"));
    QImage image(QSize(320, 60), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));

    QStringList tags;
    // The dialog is modal, so the test cannot simply carry on after the click. The timer fires
    // from the event loop and operates the dialog while it is open.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<ImageUploadDialog *>(QApplication::activeModalWidget());
        // Ticks before the dialog has a native window on screen do nothing; the next one, 10 ms
        // later, looks again.
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        // Stopped before the dialog is used, since a further tick during the steps below would add
        // the picture a second time.
        poll.stop();
        dialog->addImage(picture);
        dialog->findChild<QPushButton *>(QStringLiteral("imageUploadRegistrationButton"))->click();
        tags = dialog->imageTags();
    });
    poll.start(10);
    auto *headerView
        = view->findChild<QWebEngineView *>(QStringLiteral("webEngineTopContentBodySetup"));
    QVERIFY(WebPageTools::click(headerView, QStringLiteral("#photoButton")));
    QTRY_COMPARE(tags.size(), 1);
    // The size in the tag is that of the saved picture, 320 by 60 pixels.
    QVERIFY(tags.first().startsWith(QLatin1String("<img width=\"320\" height=\"60\" src=\"")));
    // The header must contain the dialog's tag unchanged, and the footer stays empty, so the
    // picture went to the editor whose button was clicked.
    QTRY_VERIFY(editorText(view->headerEditor()).contains(tags.first()));
    QCOMPARE(editorText(view->footerEditor()), QString());
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_DefaultSetupView)

#include "tst_defaultsetupview.moc"
