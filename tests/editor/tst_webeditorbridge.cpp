/*
 * Exercises the bridge between the application and the JavaScript editor page, from pushing and
 * inserting content to reading it back. Most tests share one web view, one bridge and one loaded
 * page, set up once; before each test the editor is emptied through the bridge itself. Tests of
 * pages that fail or stay silent build a view and bridge of their own, so the shared page is left
 * alone. The calls on the bridge are followed directly by a read, which checks that a read sees
 * the pushes made before it. What starts inside the page is polled for.
 */
#include "editor/webeditorbridge.h"

#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginetestmain.h"
#include "tests/editor/webpagetools.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace WebPageTools;

namespace {

IsolatedHome home;
const QByteArray pagePath = "/contents/uploadEditor.html";
// Covers the start of the browser engine, the page load and the connection of the web channel
// together.
const int pageStartMs = 30000;

} // namespace

// The bridge to the site's editor page, over the real page of sitesim in a
// real web view: the four exchanges and how a failed read shows.
class tst_WebEditorBridge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pageComesFromTheWebHostOverHttp();
    void viewRefusesDropsAndContextMenu();
    void replacedContentIsReadBackAtOnce_data();
    void replacedContentIsReadBackAtOnce();
    void insertGoesToTheCaret_data();
    void insertGoesToTheCaret();
    void toolbarFormatsTheSelection_data();
    void toolbarFormatsTheSelection();
    void pictureButtonAsksForThePictureDialog();
    void pageWritingTheSameTextTwiceNotifiesOnce();
    void storedTextLosesOnlyExactEmptyParagraphs_data();
    void storedTextLosesOnlyExactEmptyParagraphs();
    void failedReadIsToldFromAnEmptyEditor_data();
    void failedReadIsToldFromAnEmptyEditor();
    void readGivesUpOnAPageThatDoesNotAnswer();
    void changeCountFollowsWhatReachesThePage_data();
    void changeCountFollowsWhatReachesThePage();

private:
    QString readHtml();

    std::unique_ptr<SiteFixture> m_site;
    // Owns m_view as its child widget, so resetting it leaves m_view dangling. It is declared
    // after m_site and, like in cleanupTestCase(), would go before the server.
    std::unique_ptr<QWidget> m_host;
    QWebEngineView *m_view = nullptr;
    WebEditorBridge *m_bridge = nullptr;
};

void tst_WebEditorBridge::initTestCase()
{
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    m_host = std::make_unique<QWidget>();
    m_host->resize(800, 500);
    m_view = new QWebEngineView(m_host.get());
    m_view->resize(800, 500);
    m_bridge = new WebEditorBridge(m_view, m_host.get());
    // Created before the event loop first runs, so the connection signal cannot be missed and the
    // count of exactly one below is meaningful.
    QSignalSpy connected(m_bridge, &WebEditorBridge::firePageConnected);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTRY_VERIFY_WITH_TIMEOUT(m_bridge->isPageConnected(), pageStartMs);
    QCOMPARE(connected.count(), 1);
}

void tst_WebEditorBridge::cleanupTestCase()
{
    // The web view goes first, while the server it may still be talking to is there.
    m_host.reset();
    m_site.reset();
}

void tst_WebEditorBridge::init()
{
    // The page is loaded only once, so text left by one test or data row would otherwise be found
    // by the next.
    m_bridge->replaceContent(QString());
}

QString tst_WebEditorBridge::readHtml()
{
    const WebEditorBridge::Read read = m_bridge->readNow();
    // Gives a failed read a text that no test expects, so it cannot pass for an empty editor.
    return read.ok ? read.html : QStringLiteral("(failed read)");
}

void tst_WebEditorBridge::pageComesFromTheWebHostOverHttp()
{
    const QUrl expected(m_site->server().httpBase() + QLatin1String(pagePath));
    QCOMPARE(WebEditorBridge::pageAddress(), expected);
    QCOMPARE(m_view->url(), expected);
    // init() does not clear the request log in this class, so the page load from initTestCase() is
    // still in it. Clearing it there would make this check fail.
    const QList<sitesim::Request> requests = m_site->server().requests(pagePath);
    QVERIFY(!requests.isEmpty());
    QVERIFY(!requests.first().tls);
    QCOMPARE(m_bridge->channel()->parent(), m_host.get());
    QCOMPARE(m_view->page()->webChannel(), m_bridge->channel());
    QCOMPARE(m_bridge->webObject()->parent(), nullptr);
}

void tst_WebEditorBridge::viewRefusesDropsAndContextMenu()
{
    QVERIFY(!m_view->acceptDrops());
    QCOMPARE(m_view->contextMenuPolicy(), Qt::NoContextMenu);
}

void tst_WebEditorBridge::replacedContentIsReadBackAtOnce_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("read");
    QTest::newRow("paragraphs") << "<p>첫 줄</p><p>둘째 줄</p>"
                                << "<p>첫 줄</p><p>둘째 줄</p>";
    QTest::newRow("poster picture")
        << "<img src=\"http://127.0.0.1:1/p.jpg\" width=\"700\"><p>본문</p>"
        << "<img src=\"http://127.0.0.1:1/p.jpg\" width=\"700\"><p>본문</p>";
    // The editor keeps one empty paragraph when it has no text, so an empty push does not read
    // back as an empty string.
    QTest::newRow("empty text empties the editor") << QString() << "<p><br></p>";
}

void tst_WebEditorBridge::replacedContentIsReadBackAtOnce()
{
    QFETCH(QString, html);
    QFETCH(QString, read);
    // init() has already emptied the editor. Without some other content in between, the row with
    // the empty text would pass even if its push did nothing.
    m_bridge->replaceContent(QStringLiteral("<p>이전 내용</p>"));

    // Read right after the push, as a save right after showing an entry does.
    m_bridge->replaceContent(html);
    QCOMPARE(readHtml(), read);
}

void tst_WebEditorBridge::insertGoesToTheCaret_data()
{
    // Offset in the text at which the caret is put; -1 places none. With 2 the caret stands after
    // the second of the four syllables.
    QTest::addColumn<int>("caret");
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<QString>("read");
    const QString a = QStringLiteral("<img src=\"http://127.0.0.1:1/a.png\">");
    const QString b = QStringLiteral("<img src=\"http://127.0.0.1:1/b.png\">");
    QTest::newRow("inside the text") << 2 << QStringList { a } << "<p>가나" + a + "다라</p>";
    QTest::newRow("no caret yet: at the end") << -1 << QStringList { a } << "<p>가나다라</p>" + a;
    // The second picture must land behind the first, so the caret has to move past what was
    // inserted.
    QTest::newRow("two at once, one after the other")
        << 2 << QStringList { a, b } << "<p>가나" + a + b + "다라</p>";
}

void tst_WebEditorBridge::insertGoesToTheCaret()
{
    QFETCH(int, caret);
    QFETCH(QStringList, inserts);
    QFETCH(QString, read);
    m_bridge->replaceContent(QStringLiteral("<p>가나다라</p>"));
    // Reading first makes sure that the text has reached the page before the caret is placed in
    // it.
    QCOMPARE(readHtml(), QStringLiteral("<p>가나다라</p>"));
    if (caret >= 0)
        QVERIFY(placeCaret(m_view->page(), caret));

    // No read or wait comes between the insertions, so they must keep their order and none may
    // overwrite the one before.
    for (const QString &html : qAsConst(inserts))
        m_bridge->insertAtCaret(html);

    QCOMPARE(readHtml(), read);
}

void tst_WebEditorBridge::toolbarFormatsTheSelection_data()
{
    // Each step is a kind and an argument joined by a colon: "click:" with a CSS selector, or
    // "js:" with code to run in the page.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("read");
    const QString text = QStringLiteral("글자");
    QTest::newRow("bold") << QStringList { "click:button[data-command=bold]" }
                          << "<p><b>글자</b></p>";
    QTest::newRow("italic") << QStringList { "click:button[data-command=italic]" }
                            << "<p><i>글자</i></p>";
    QTest::newRow("underline") << QStringList { "click:button[data-command=underline]" }
                               << "<p><u>글자</u></p>";
    QTest::newRow("centre") << QStringList { "click:button[data-command=justifyCenter]" }
                            << "<p style=\"text-align: center;\">글자</p>";
    QTest::newRow("right") << QStringList { "click:button[data-command=justifyRight]" }
                           << "<p style=\"text-align: right;\">글자</p>";
    QTest::newRow("bullets") << QStringList { "click:button[data-command=insertUnorderedList]" }
                             << "<ul><li>글자</li></ul>";
    QTest::newRow("numbers") << QStringList { "click:button[data-command=insertOrderedList]" }
                             << "<ol><li>글자</li></ol>";
    // The page gives the colour back in decimal: E0 is 224 and 31 is 49, so #E03131 reads as
    // rgb(224, 49, 49).
    QTest::newRow("colour") << QStringList { "click:#colorButton",
        "click:.swatch[data-color=\"#E03131\"]" }
                            << "<p><span style=\"color: rgb(224, 49, 49);\">글자</span></p>";
    QTest::newRow("link") << QStringList { "click:#linkButton",
        "js:document.getElementById('linkAddress').value = 'example.com/a'", "click:#linkApply" }
                          << "<p><a href=\"http://example.com/a\">글자</a></p>";
    QTest::newRow("script address is no link") << QStringList { "click:#linkButton",
        "js:document.getElementById('linkAddress').value = 'javascript:alert(1)'",
        "click:#linkApply" } << "<p>글자</p>";
}

void tst_WebEditorBridge::toolbarFormatsTheSelection()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, read);
    m_bridge->replaceContent(QStringLiteral("<p>글자</p>"));
    QCOMPARE(readHtml(), QStringLiteral("<p>글자</p>"));
    QVERIFY(selectEditorText(m_view->page()));

    for (const QString &step : qAsConst(steps)) {
        // Takes everything after the first colon, so later colons, as in 'javascript:alert(1)',
        // stay part of the argument.
        const QString argument = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("click:")))
            QVERIFY2(click(m_view, argument), qPrintable(argument));
        else
            evaluate(m_view->page(), argument);
    }

    // The page handles the click in its own time, so the content is read again until it matches.
    QTRY_COMPARE(readHtml(), read);
}

void tst_WebEditorBridge::pictureButtonAsksForThePictureDialog()
{
    QSignalSpy asked(m_bridge->webObject(), &WebObject::fireOpenImageUploadWindow);

    QVERIFY(click(m_view, QStringLiteral("#photoButton")));

    QTRY_COMPARE(asked.count(), 1);
}

void tst_WebEditorBridge::pageWritingTheSameTextTwiceNotifiesOnce()
{
    WebObject *object = m_bridge->webObject();
    QSignalSpy replaced(object, &WebObject::editorDataChanged);
    QSignalSpy inserted(object, &WebObject::insertEditorDataChanged);

    evaluate(m_view->page(),
        QStringLiteral("webObj.editorData = '<p>a</p>'; webObj.editorData = '<p>a</p>';"
                       " webObj.insertEditorData = 'b'; webObj.insertEditorData = 'b';"));

    // Writes from the page arrive asynchronously. The insertion text is written after the editor
    // text, so once it is here the editor text has arrived too and can be compared directly.
    QTRY_COMPARE(object->insertEditorData(), QStringLiteral("b"));
    QCOMPARE(object->editorData(), QStringLiteral("<p>a</p>"));
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(replaced.at(0).at(0).toString(), QStringLiteral("<p>a</p>"));
    QCOMPARE(inserted.count(), 1);
}

void tst_WebEditorBridge::storedTextLosesOnlyExactEmptyParagraphs_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty editor") << "<p><br></p>" << QString();
    QTest::newRow("between paragraphs") << "<p>a</p><p><br></p><p><br></p><p>b</p>"
                                        << "<p>a</p><p>b</p>";
    // The comparison is by exact lower-case text: only <p><br></p> is taken out, and the same
    // paragraph in capitals stays.
    QTest::newRow("upper case is kept") << "<P><BR></P><p>a</p>"
                                        << "<P><BR></P><p>a</p>";
    QTest::newRow("a paragraph with a line break and text is kept") << "<p>a<br></p>"
                                                                    << "<p>a<br></p>";
}

void tst_WebEditorBridge::storedTextLosesOnlyExactEmptyParagraphs()
{
    QFETCH(QString, html);
    QFETCH(QString, stored);
    QCOMPARE(WebEditorBridge::withoutEmptyParagraphs(html), stored);
}

void tst_WebEditorBridge::failedReadIsToldFromAnEmptyEditor_data()
{
    // The page served in place of the editor page; an empty name stands for a page that is not
    // found. "connects" tells whether the channel comes up, "ok" whether the read succeeds.
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("ok");
    QTest::newRow("page not found") << QString() << false << false;
    QTest::newRow("no getEditorData()") << "withoutreader.html" << true << false;
    QTest::newRow("a number for content") << "numberreader.html" << true << false;
    QTest::newRow("getEditorData() fails") << "throwingreader.html" << true << false;
    QTest::newRow("really empty editor") << "emptyreader.html" << true << true;
}

void tst_WebEditorBridge::failedReadIsToldFromAnEmptyEditor()
{
    QFETCH(QString, page);
    QFETCH(bool, connects);
    QFETCH(bool, ok);
    scriptEditorPage(m_site->server(), page);
    // The host is declared before the bridge, so the bridge is destroyed first and the view, a
    // child of the host, after it.
    QWidget host;
    auto *view = new QWebEngineView(&host);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    WebEditorBridge bridge(view, &host);
    host.show();
    // Waits for the load to end either way. A page that is not found never connects, so waiting
    // for the connection there would only run into the limit.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), pageStartMs);
    if (connects)
        QTRY_VERIFY(bridge.isPageConnected());
    // The scripted page has been delivered by now; the address is released so that later loads get
    // the real editor page.
    m_site->server().unscript(pagePath);

    const WebEditorBridge::Read read = bridge.readNow();

    QCOMPARE(bridge.isPageConnected(), connects);
    // The text is empty in each of the rows, so ok alone separates an editor without text from a
    // read that failed. Saving on the text alone could replace stored content with nothing.
    QCOMPARE(read.ok, ok);
    QCOMPARE(read.html, QString());
}

void tst_WebEditorBridge::readGivesUpOnAPageThatDoesNotAnswer()
{
    scriptEditorPage(m_site->server(), QStringLiteral("slowreader.html"));
    QWidget host;
    auto *view = new QWebEngineView(&host);
    WebEditorBridge bridge(view, &host);
    host.show();
    QTRY_VERIFY_WITH_TIMEOUT(bridge.isPageConnected(), pageStartMs);
    m_site->server().unscript(pagePath);
    // Set only after the page has connected, so the short limit applies to the read and not to the
    // start.
    bridge.setReadTimeoutMs(300);

    const WebEditorBridge::Read read = bridge.readNow();

    // A read that waited for the page would have its late answer.
    QVERIFY(!read.ok);
    QCOMPARE(read.html, QString());
}

void tst_WebEditorBridge::changeCountFollowsWhatReachesThePage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("counted");
    QTest::newRow("a push") << "replace" << true;
    QTest::newRow("an insertion at the caret") << "insert" << true;
    QTest::newRow("a key in the page") << "key" << true;
    QTest::newRow("a click in the page") << "click" << true;
    QTest::newRow("a read") << "read" << false;
    QTest::newRow("the pointer passing over the page") << "hover" << false;
}

void tst_WebEditorBridge::changeCountFollowsWhatReachesThePage()
{
    QFETCH(QString, action);
    QFETCH(bool, counted);
    // The web view passes its input to an inner widget, its focus proxy. Key and mouse events are
    // sent there because that widget receives the real ones.
    QWidget *page = m_view->focusProxy();
    QVERIFY(page);
    // Taken after init() has emptied the editor, so that push is not mistaken for the action under
    // test.
    const quint64 before = m_bridge->changeCount();

    if (action == QLatin1String("replace"))
        m_bridge->replaceContent(QStringLiteral("<p>새 내용</p>"));
    else if (action == QLatin1String("insert"))
        m_bridge->insertAtCaret(QStringLiteral("<b>끼움</b>"));
    else if (action == QLatin1String("key"))
        QTest::keyClick(page, Qt::Key_End);
    else if (action == QLatin1String("click"))
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(40, 80));
    else if (action == QLatin1String("read"))
        QVERIFY(m_bridge->readNow().ok);
    else
        QTest::mouseMove(page, QPoint(60, 90));

    // Checks only whether the count moved, not by how much, so callers should compare two counts
    // for equality and not rely on steps of one.
    QCOMPARE(m_bridge->changeCount() != before, counted);
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_WebEditorBridge)
#include "tst_webeditorbridge.moc"
