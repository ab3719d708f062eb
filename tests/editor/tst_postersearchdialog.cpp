/*
 * Drives the poster search dialog as a user would and compares the outcome with what a local
 * simulated site received and answered. One server fixture serves the whole run, and before each
 * test its poster address is put back to the stock catalogue and its request log emptied, so a
 * test may script its own answer without undoing it. Searches, answers and page loads finish
 * through the event loop, so tests poll for them. Widgets are found by object name and rows are
 * read from the list's model, which ties the tests to those names and to the stored JSON.
 */
#include "editor/postersearchdialog.h"
#include "frame/busyindicator.h"
#include "tests/common/alertcatcher.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginetestmain.h"
#include "tests/editor/webpagetools.h"
#include "tools/sitesim/posters.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using sitesim::Answer;

namespace {

// A namespace-scope object, built before main() runs and destroyed after it returns, so it
// brackets the whole run, including the fixture that initTestCase() creates.
IsolatedHome home;
const QByteArray posterPath = "/duro/poster.php";
const QByteArray startPagePath = "/contents/poster_select.html";
// Compared in full with the texts that AlertCatcher collects, so the wording and the full stop
// both count.
const QString noPoster = QStringLiteral("검색된 포스터가 없습니다.");

// findChild() gives null when no child has both the type and the object name. The callers use the
// result without a check, so renaming a widget in the dialog means changing the name here too.
template <typename T> T *part(PosterSearchDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

QListView *listOf(PosterSearchDialog &dialog)
{
    return part<QListView>(dialog, "posterListView");
}

// Reads column 0 in model order. A row without display text gives an empty string and still
// counts, so the size of the list is the number of rows.
QStringList rowTexts(PosterSearchDialog &dialog)
{
    QStringList texts;
    QAbstractItemModel *model = listOf(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data().toString());
    return texts;
}

QWebEnginePage *previewOf(PosterSearchDialog &dialog)
{
    return part<QWebEngineView>(dialog, "posterImageWebview")->page();
}

// A catalogue answer of one candidate with the picture address.
Answer candidateAnswer(const QString &imgUrl)
{
    const QJsonObject candidate { { "rel_poster", "x" }, { "img_url", imgUrl }, { "idx", "1" } };
    return Answer::json(
        QJsonDocument(QJsonObject { { "post", QJsonArray { candidate } } }).toJson());
}

// Makes a row current as a click would and waits for its preview page (the
// start page that the search reloads may still be finishing first).
bool preview(PosterSearchDialog &dialog, int row)
{
    QWebEnginePage *page = previewOf(dialog);
    // The spy must exist before the row changes, otherwise a load that finishes early would be
    // missed and the wait would run into its ten seconds.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    QListView *list = listOf(dialog);
    list->setCurrentIndex(list->model()->index(row, 0));
    return QTest::qWaitFor(
        [&] {
            // Only the last load counts. If the start page finishes after the row was chosen, its
            // path still matches startPagePath and the wait goes on; a failed load has false as
            // its argument and is not accepted either.
            return !loaded.isEmpty() && loaded.last().first().toBool()
                && page->url().path() != QLatin1String(startPagePath);
        },
        10000);
}

} // namespace

// Lets an Answer travel through QVariant, which QTest::addColumn and QFETCH need for the column of
// answerWithoutPostersKeepsTheRows_data(). The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(sitesim::Answer)

// The poster search against sitesim's catalogue: the request as the site
// receives it, the list built from the answers, the preview page and the
// values of the registered poster.
class tst_PosterSearchDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in declaration order: initTestCase() and cleanupTestCase()
    // once around the run, init() before each test function and again before each of its data
    // rows. A slot ending in _data supplies the rows of the slot with the same name.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void searchRequest_data();
    void searchRequest();
    void blankSearchSendsNothing();
    void indicatorShowsWhileWaiting();
    void rowsOfAnAnswer();
    void answerWithoutPostersKeepsTheRows_data();
    void answerWithoutPostersKeepsTheRows();
    void answersApplyInTheOrderTheyArrive();
    void startPageAndPreview();
    void hostilePictureAddressIsInert_data();
    void hostilePictureAddressIsInert();
    void registration_data();
    void registration();
    void registeringWithoutACurrentRowDoesNothing();
    void escapeRejects();
    void closingWithASearchUnderWay();

private:
    // Owned by this class: created in initTestCase(), deleted in cleanupTestCase() and shared by
    // the tests in between.
    SiteFixture *m_site = nullptr;
};

void tst_PosterSearchDialog::initTestCase()
{
    m_site = new SiteFixture;
    // A failure here keeps Qt Test from running any test function, so the tests may use m_site
    // without checking it.
    QVERIFY(m_site->isReady());
}

void tst_PosterSearchDialog::init()
{
    // A test that scripted an answer or a handler leaves it behind. The script goes first, then
    // the catalogue is installed, and the log is cleared last so that requests().size() counts
    // only what the coming test sends.
    m_site->server().unscript(posterPath);
    sitesim::installPosterCatalogue(m_site->server());
    m_site->server().clearRequests();
}

void tst_PosterSearchDialog::cleanupTestCase()
{
    delete m_site;
}

void tst_PosterSearchDialog::searchRequest_data()
{
    // "typed" goes into the input field, "query" is what searchAddress() must build and
    // "sentQuery" is what the server must see. An empty "rows" means that no poster matches and
    // the alert is expected.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("sentQuery");
    QTest::addColumn<QStringList>("rows");

    // The address carries lower-case escapes; QUrl sends them in upper case.
    QTest::newRow("korean, EUC-KR escapes")
        << QStringLiteral("별빛 항해") << QStringLiteral("title=%ba%b0%ba%fb%20%c7%d7%c7%d8")
        << QByteArray("title=%BA%B0%BA%FB%20%C7%D7%C7%D8")
        << QStringList { QStringLiteral("별빛 항해 (Starlight Voyage, 2021)"),
               QStringLiteral("별빛 항해 2 (Starlight Voyage 2, 2024)") };
    // simplified() trims the ends and turns the inner run of space, tab and space into one space,
    // so a single %20 remains between the words.
    QTest::newRow("outer and repeated spaces simplified")
        << QStringLiteral("  Seoul \t Nights ") << QStringLiteral("title=Seoul%20Nights")
        << QByteArray("title=Seoul%20Nights")
        << QStringList { QStringLiteral("서울의 밤 (Seoul Nights, 2019)") };
    // Left as they are, & would end the title value, + could be read as a space, and # would begin
    // the fragment, which is not sent to a server at all. Escaped, all eight typed characters
    // arrive as one value.
    QTest::newRow("form delimiters escaped")
        << QStringLiteral("a&b=c+d#") << QStringLiteral("title=a%26b%3dc%2bd%23")
        << QByteArray("title=a%26b%3Dc%2Bd%23") << QStringList();
}

void tst_PosterSearchDialog::searchRequest()
{
    QFETCH(QString, typed);
    QFETCH(QString, query);
    QFETCH(QByteArray, sentQuery);
    QFETCH(QStringList, rows);
    // The static function gets text that is already simplified, while the input field below gets
    // the raw text. The later check of the sent query therefore also covers that the dialog
    // reduces the spaces itself.
    QCOMPARE(PosterSearchDialog::searchAddress(typed.simplified()),
        m_site->server().httpsBase() + QStringLiteral("/duro/poster.php?") + query);

    // Declared before the dialog and so destroyed after it, which keeps alerts caught for the
    // dialog's whole life.
    AlertCatcher alerts;
    PosterSearchDialog dialog;
    dialog.show();
    part<QLineEdit>(dialog, "posterSearchButton2LineEdit")->setText(typed);
    part<QPushButton>(dialog, "posterSearchButton2")->click();

    // The click only starts the request. Waiting for it to be logged makes the call of first() on
    // the next line valid.
    QTRY_COMPARE(m_site->server().requests(posterPath).size(), 1);
    const sitesim::Request sent = m_site->server().requests(posterPath).first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QVERIFY(sent.tls);
    QCOMPARE(sent.query, sentQuery);
    // The request is a GET with an empty body, yet it carries the form content type; both are part
    // of what the site receives and are pinned here.
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(sent.body.isEmpty());
    if (rows.isEmpty()) {
        QTRY_COMPARE(alerts.texts(), QStringList { noPoster });
    } else {
        QTRY_COMPARE(rowTexts(dialog), rows);
        QVERIFY(alerts.texts().isEmpty());
    }
    // Filling the list must not make a row current, because registration takes the current row and
    // would otherwise accept a poster that nobody chose.
    QVERIFY(!listOf(dialog)->currentIndex().isValid());
}

void tst_PosterSearchDialog::blankSearchSendsNothing()
{
    PosterSearchDialog dialog;
    dialog.show();
    auto *indicator = part<BusyIndicator>(dialog, "posterLoadingIndicator");
    dialog.search(QStringLiteral("  \t "));
    // A real search shows the indicator before search() returns, as indicatorShowsWhileWaiting()
    // checks, so a hidden one right after the call means that nothing was started.
    QVERIFY(!indicator->isVisible());

    // The blank search would have gone out before this one.
    dialog.search(QStringLiteral("garden"));
    QTRY_COMPARE(rowTexts(dialog).size(), 1);
    const QList<sitesim::Request> sent = m_site->server().requests(posterPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().query, QByteArray("title=garden"));
}

void tst_PosterSearchDialog::indicatorShowsWhileWaiting()
{
    Answer slow = Answer::json(R"({"post":[{"rel_poster":"A","img_url":"","idx":"1"}]})");
    // Holds the answer back long enough for the checks of the visible indicator to run before it
    // arrives.
    slow.delayMs = 300;
    m_site->server().answer(posterPath, slow);
    PosterSearchDialog dialog;
    dialog.show();
    // isVisible() is true only while the parents are visible as well, so the dialog has to be on
    // screen before the indicator can be judged.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *indicator = part<BusyIndicator>(dialog, "posterLoadingIndicator");
    QCOMPARE(indicator->size(), QSize(16, 16));

    dialog.search(QStringLiteral("a"));
    QVERIFY(indicator->isVisible());
    // Part of the dialog, in the middle of the result list: it moves with
    // the dialog and lies below an alert, which a window of its own did not.
    QListView *list = listOf(dialog);
    QVERIFY(!indicator->isWindow());
    QCOMPARE(indicator->parentWidget(), list);
    // geometry() is in the list's coordinates because the list is the parent, so both centres
    // compare directly. One pixel is allowed for integer rounding: 16 pixels centred in 301 start
    // at 142 and have their centre at 149, while the list has its centre at 150.
    QVERIFY((indicator->geometry().center() - list->rect().center()).manhattanLength() <= 1);
    QTRY_VERIFY(!indicator->isVisible());
    // Compared without waiting: the rows must already be in place when the indicator disappears.
    QCOMPARE(rowTexts(dialog), QStringList { QStringLiteral("A") });
}

void tst_PosterSearchDialog::rowsOfAnAnswer()
{
    // Three elements of decreasing quality: a full candidate with an unknown member, one whose
    // title is a number and which has no picture address, and a plain string. Each must still give
    // a row, so that row numbers match positions in the answer.
    m_site->server().answer(posterPath,
        Answer::json(R"({"post":[{"rel_poster":"첫째","img_url":"http://h/1.png","idx":"11",)"
                     R"("extra":[1]},{"rel_poster":7,"idx":12},"not an object"]})"));
    PosterSearchDialog dialog;
    dialog.search(QStringLiteral("x"));
    QTRY_COMPARE(rowTexts(dialog), QStringList({ QStringLiteral("첫째"), QString(), QString() }));

    // Compact, with the members the dialog does not read.
    const QByteArrayList stored {
        R"({"extra":[1],"idx":"11","img_url":"http://h/1.png","rel_poster":"첫째"})",
        R"({"idx":12,"rel_poster":7})",
        "{}",
    };
    QAbstractItemModel *model = listOf(dialog)->model();
    // Each row keeps its candidate as JSON text under Qt::UserRole + 1. QJsonObject orders members
    // by key, hence "extra" before "idx", and an element that is not an object is stored as {}.
    for (int row = 0; row < stored.size(); ++row)
        QCOMPARE(model->index(row, 0).data(Qt::UserRole + 1).toByteArray(), stored.at(row));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
}

void tst_PosterSearchDialog::answerWithoutPostersKeepsTheRows_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("empty post") << Answer::json(R"({"post":[]})");
    QTest::newRow("empty object") << Answer::json("{}");
    QTest::newRow("post not an array") << Answer::json(R"({"post":{"rel_poster":"A"}})");
    QTest::newRow("an array, not an object") << Answer::json(R"([{"post":[1]}])");
    QTest::newRow("not json") << Answer::text("<html>error</html>");
    QTest::newRow("empty body") << Answer::text("");
    // Builds valid JSON just above 5 * 1024 * 1024 = 5242880 bytes. Each filler ends in a comma
    // and the last element closes the array, so the answer can only be turned down for its size
    // and not for its syntax.
    QByteArray huge = R"({"post":[)";
    while (huge.size() < 5 * 1024 * 1024)
        huge += R"({"rel_poster":"filler","img_url":"","idx":"0"},)";
    huge += R"({"rel_poster":"last"}]})";
    QTest::newRow("larger than any catalogue answer") << Answer::json(huge);
}

void tst_PosterSearchDialog::answerWithoutPostersKeepsTheRows()
{
    QFETCH(Answer, answer);
    AlertCatcher alerts;
    PosterSearchDialog dialog;
    dialog.show();
    dialog.search(QStringLiteral("별빛"));
    // The rows of the first search must have arrived before the server is given the other answer,
    // or there would be nothing to keep.
    QTRY_COMPARE(rowTexts(dialog).size(), 2);
    const QStringList before = rowTexts(dialog);

    m_site->server().answer(posterPath, answer);
    dialog.search(QStringLiteral("other"));
    QTRY_COMPARE(alerts.texts(), QStringList { noPoster });
    // By the time the alert is seen the answer has been dealt with, so the old rows are compared
    // at once.
    QCOMPARE(rowTexts(dialog), before);
}

void tst_PosterSearchDialog::answersApplyInTheOrderTheyArrive()
{
    // The handler chooses by the query, so two searches that are under way together get different
    // answers: "title=slow" after 600 ms, "title=fast" immediately.
    m_site->server().handle(posterPath, [](const sitesim::Request &request) {
        const bool slow = request.query.contains("slow");
        Answer answer = Answer::json(
            slow ? R"({"post":[{"rel_poster":"slow"}]})" : R"({"post":[{"rel_poster":"fast"}]})");
        answer.delayMs = slow ? 600 : 0;
        return answer;
    });
    PosterSearchDialog dialog;
    dialog.search(QStringLiteral("slow"));
    dialog.search(QStringLiteral("fast"));
    // This state lasts only until the slow answer arrives, so the delay must leave room to observe
    // it. The older search then replaces the rows, and does not add to them, although it was asked
    // first.
    QTRY_COMPARE(rowTexts(dialog), QStringList { QStringLiteral("fast") });
    QTRY_COMPARE(rowTexts(dialog), QStringList { QStringLiteral("slow") });
}

void tst_PosterSearchDialog::startPageAndPreview()
{
    PosterSearchDialog dialog;
    dialog.show();
    QWebEnginePage *page = previewOf(dialog);
    // The longer limit leaves time for the browser engine to start along with the first view.
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("포스터 선택"), 15000);
    QVERIFY(m_site->server().requests(startPagePath).first().tls);

    dialog.search(QStringLiteral("starlight"));
    QTRY_COMPARE(rowTexts(dialog).size(), 2);
    QVERIFY(preview(dialog, 1));
    const int width = part<QWebEngineView>(dialog, "posterImageWebview")->width();
    // getAttribute() gives the address as written in the page and not as resolved. The picture is
    // addressed over plain http, although the start page came over TLS.
    QCOMPARE(WebPageTools::evaluate(page, "document.images[0].getAttribute('src')").toString(),
        m_site->server().httpBase() + QStringLiteral("/duro/poster/70106.png"));
    QCOMPARE(WebPageTools::evaluate(page, "document.images[0].getAttribute('width')").toString(),
        QString::number(width));
    // The picture itself came from the catalogue.
    QTRY_COMPARE(WebPageTools::evaluate(page, "document.images[0].naturalWidth").toInt(), 400);

    // A new search shows the start page again.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    dialog.search(QStringLiteral("garden"));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(page->url().path(), QString::fromLatin1(startPagePath));
}

void tst_PosterSearchDialog::hostilePictureAddressIsInert_data()
{
    // "imgUrl" is what the catalogue answers and "src" what the picture element may hold
    // afterwards. An empty "src" stands for an address that must not be taken over.
    QTest::addColumn<QString>("imgUrl");
    QTest::addColumn<QString>("src");
    // Quotes, spaces and angle brackets must come back percent-encoded, so the whole text stays
    // one attribute value. Were the handler to become an attribute of its own, a picture that
    // fails to load would run it and change the title.
    QTest::newRow("quote, handler and script")
        << QStringLiteral("http://127.0.0.1:1/p.png\" onerror=\"document.title='hit'\">"
                          "<script>document.title='hit'</script>")
        << QStringLiteral("http://127.0.0.1:1/p.png%22%20onerror=%22document.title='hit'%22%3E"
                          "%3Cscript%3Edocument.title='hit'%3C/script%3E");
    QTest::newRow("script address")
        << QStringLiteral("javascript:document.title='hit'") << QString();
    QTest::newRow("data address") << QStringLiteral(
        "data:text/html,<script>document.title='hit'</script>")
                                  << QString();
    // getAttribute() returns the decoded value, so the address must read back with a plain &
    // however the markup spells it.
    QTest::newRow("ampersand kept as text")
        << QStringLiteral("https://h/p.png?a=1&b=2") << QStringLiteral("https://h/p.png?a=1&b=2");
}

void tst_PosterSearchDialog::hostilePictureAddressIsInert()
{
    QFETCH(QString, imgUrl);
    QFETCH(QString, src);
    m_site->server().answer(posterPath, candidateAnswer(imgUrl));
    PosterSearchDialog dialog;
    dialog.show();
    dialog.search(QStringLiteral("x"));
    QTRY_COMPARE(rowTexts(dialog).size(), 1);
    QVERIFY(preview(dialog, 0));

    QWebEnginePage *page = previewOf(dialog);
    // The scripts in the data rows would set the title to "hit"; the page's own title shows that
    // none has run.
    QCOMPARE(page->title(), QStringLiteral("Title"));
    QCOMPARE(WebPageTools::evaluate(page, "document.scripts.length").toInt(), 0);
    // The preview markup has a fixed shape, five elements in the body and three attributes on the
    // picture. An address that broke out of its attribute would raise one of these numbers.
    QCOMPARE(
        WebPageTools::evaluate(page, "document.body.getElementsByTagName('*').length").toInt(), 5);
    QCOMPARE(WebPageTools::evaluate(page, "document.images[0].attributes.length").toInt(), 3);
    QCOMPARE(
        WebPageTools::evaluate(page, "document.images[0].getAttribute('src')").toString(), src);
}

void tst_PosterSearchDialog::registration_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("selected");

    // One answer serves the three data rows, which differ in the chosen candidate. Only string
    // members are taken over: the number 502 as idx and the number 7 as img_url both give an empty
    // value.
    const QByteArray answer
        = R"({"post":[{"rel_poster":"A, 2001","img_url":"http://h/a.png","idx":"501"},)"
          R"({"rel_poster":"B","img_url":"http://h/b.png","idx":502},{"img_url":7}]})";
    QTest::newRow("string members")
        << answer << 0 << QStringList { "A, 2001", "http://h/a.png", "501" };
    QTest::newRow("idx as a number")
        << answer << 1 << QStringList { "B", "http://h/b.png", QString() };
    QTest::newRow("missing and non-string members")
        << answer << 2 << QStringList { QString(), QString(), QString() };
}

void tst_PosterSearchDialog::registration()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, row);
    QFETCH(QStringList, selected);
    m_site->server().answer(posterPath, Answer::json(answer));
    PosterSearchDialog dialog;
    dialog.search(QStringLiteral("x"));
    QTRY_COMPARE(rowTexts(dialog).size(), 3);
    // exec() blocks in its own event loop, so the choice and the click are queued first and run
    // inside it. With the dialog as context, the call is dropped if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&dialog, row] {
        QListView *list = listOf(dialog);
        list->setCurrentIndex(list->model()->index(row, 0));
        part<QPushButton>(dialog, "posterRegistrationButton")->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(QStringList(
                 { dialog.selectedRelPoster(), dialog.selectedImageUrl(), dialog.selectedIdx() }),
        selected);
}

void tst_PosterSearchDialog::registeringWithoutACurrentRowDoesNothing()
{
    PosterSearchDialog dialog;
    dialog.show();
    auto *registration = part<QPushButton>(dialog, "posterRegistrationButton");
    // Clicked once with an empty list and once more below with two rows but none current; both
    // times the dialog must stay open.
    registration->click();
    QVERIFY(dialog.isVisible());

    dialog.search(QStringLiteral("starlight"));
    QTRY_COMPARE(rowTexts(dialog).size(), 2);
    registration->click();
    QVERIFY(dialog.isVisible());
    // Rejected is also the value before any decision, so this rules out an acceptance only;
    // isVisible() shows that the dialog was not closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.selectedRelPoster().isEmpty());
}

void tst_PosterSearchDialog::escapeRejects()
{
    PosterSearchDialog dialog;
    dialog.search(QStringLiteral("starlight"));
    QTRY_COMPARE(rowTexts(dialog).size(), 2);
    QTimer::singleShot(0, &dialog, [&dialog] {
        // Without an active window the key press is not tried. done(-1) then ends exec() with a
        // value that is neither Accepted nor Rejected, so the comparison below fails and the test
        // does not hang.
        if (!QTest::qWaitForWindowActive(&dialog))
            return dialog.done(-1);
        // Frameless from the first show on, as the alert dialog.
        QVERIFY(dialog.windowHandle()->flags() & Qt::FramelessWindowHint);
        // A row is made current first, so the empty values at the end show that Escape drops a
        // choice and not merely that none was made.
        QListView *list = listOf(dialog);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(dialog.selectedRelPoster().isEmpty());
    QVERIFY(dialog.selectedImageUrl().isEmpty());
    QVERIFY(dialog.selectedIdx().isEmpty());
}

void tst_PosterSearchDialog::closingWithASearchUnderWay()
{
    Answer held = Answer::json(R"({"post":[{"rel_poster":"A"}]})");
    held.never = true;
    m_site->server().answer(posterPath, held);
    AlertCatcher alerts;
    {
        // The inner scope destroys the dialog while its request is still unanswered. The catcher
        // lives outside it and so also sees an alert raised during destruction.
        PosterSearchDialog dialog;
        dialog.show();
        dialog.search(QStringLiteral("held"));
        QTRY_COMPARE(m_site->server().requests(posterPath).size(), 1);
    }
    // The dropped search neither alerts nor touches the dialog that is gone.
    QVERIFY(alerts.texts().isEmpty());
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_PosterSearchDialog)

#include "tst_postersearchdialog.moc"
