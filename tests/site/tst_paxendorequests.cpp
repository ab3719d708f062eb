/*
 * Checks the site requests other than registration: picture upload, title item checks, the
 * contents list and moving an entry up. Most cases script a page's answer, call the control and
 * compare its result, the recorded request, or both; the demoSite cases leave the pages
 * unscripted, so the simulator's own login and list rules answer. init() resets the simulator
 * before it makes the control, and a case must script its answers before the call, because results
 * are read as soon as the call returns. The list callback's arguments are gathered into Listed
 * values so that whole lists can be compared.
 */
#include "site/wwpaxendocontrol.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

using sitesim::Answer;

namespace {

IsolatedHome home;
const QByteArray imagePath = "/editor/insert_imageNew.php";
// Serves two requests, the list and the move up, which are told apart by type=list and type=up in
// the body.
const QByteArray listPath = "/module/tab8_1.php";
const QByteArray itemPath = "/module/item_check.php";

// Turns text into EUC-KR bytes, to script answers that would come out garbled if the control read
// them as UTF-8.
QByteArray eucKr(const QString &text)
{
    return QTextCodec::codecForName("EUC-KR")->fromUnicode(text);
}

// One call of the list callback, written out.
struct Listed {
    QString idx;
    int state;
    QString title;
    QString codeCate2;
    int dCnt;
    int expireDate;
    // QCOMPARE on a QList<Listed> needs this. It covers all six members, so a swapped or lost
    // callback argument is noticed.
    bool operator==(const Listed &o) const
    {
        return idx == o.idx && state == o.state && title == o.title && codeCate2 == o.codeCate2
            && dCnt == o.dCnt && expireDate == o.expireDate;
    }
};

// QCOMPARE finds this overload through the namespace of Listed, prints a differing element with it
// and frees the returned buffer itself.
char *toString(const Listed &l)
{
    return QTest::toString(QStringLiteral("%1/%2/%3/%4/%5/%6")
                               .arg(l.idx)
                               .arg(l.state)
                               .arg(l.title, l.codeCate2)
                               .arg(l.dCnt)
                               .arg(l.expireDate));
}

} // namespace

// Lets QTest::addColumn() and QFETCH carry the list in a QVariant. It has to stand at global scope
// and ahead of the first such use.
Q_DECLARE_METATYPE(QList<Listed>)

class tst_PaxendoRequests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pictureTagFromTheAnswer_data();
    void pictureTagFromTheAnswer();
    void pictureFormParts_data();
    void pictureFormParts();
    void missingPictureGivesNoTag();
    void demoSiteServesTheUploadedPicture();
    void demoSiteWantsALogin();

    void itemChecks_data();
    void itemChecks();

    void contentListRequest();
    void contentListAnswers_data();
    void contentListAnswers();
    void stateCodes_data();
    void stateCodes();

    void bumpUpRequest();
    void bumpUpAnswers_data();
    void bumpUpAnswers();
    void demoSiteBumpsOnlyOwnContents();
    void silentSiteFailsEveryRequest();
    void eachRequestGoesToItsHost();

private:
    QString picture(const QString &name, int width = 40, int height = 30);
    QList<Listed> listed(const QString &cate1 = QString(), const QString &search = QString(),
        int limit = 10, bool *ok = nullptr);
    bool logInDemo();

    // Not emptied between functions: a picture of the same name is simply written again.
    QTemporaryDir m_dir;
    SiteFixture *m_site = nullptr;
    wwPaxendoControl *m_control = nullptr;
};

// One server for the whole case, reset between functions.
void tst_PaxendoRequests::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
}

void tst_PaxendoRequests::cleanupTestCase()
{
    delete m_site;
}

void tst_PaxendoRequests::init()
{
    QVERIFY(m_site->reset());
    m_control = new wwPaxendoControl;
}

void tst_PaxendoRequests::cleanup()
{
    delete m_control;
    m_control = nullptr;
}

// Returns the path of a one-colour image, or an empty string when saving fails. The format is
// fixed as PNG because some names in pictureFormParts() have another extension or none to derive
// it from.
QString tst_PaxendoRequests::picture(const QString &name, int width, int height)
{
    const QString path = m_dir.filePath(name);
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before saving.
    image.fill(Qt::darkCyan);
    return image.save(path, "PNG") ? path : QString();
}

bool tst_PaxendoRequests::logInDemo()
{
    QString nickname;
    QString message;
    return m_control->login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message);
}

// Runs one list query and returns the callback's calls in order. The lambda appends to a local
// list, which works because the callbacks are made before queryContentList() returns. The optional
// ok receives the query's own result, which is false for an empty list.
QList<Listed> tst_PaxendoRequests::listed(
    const QString &cate1, const QString &search, int limit, bool *ok)
{
    QList<Listed> calls;
    const bool result = m_control->queryContentList(cate1, search, limit,
        [&calls](const QString &idx, int state, const QString &title, const QString &codeCate2,
            int dCnt, int expireDate) {
            calls.append({ idx, state, title, codeCate2, dCnt, expireDate });
        });
    if (ok)
        *ok = result;
    return calls;
}

// A usable answer is address^name^values with at least four values split by x, of which the third
// and fourth are width and height: 10x20x300x200 gives 300 by 200. An empty tag in a row means
// that the upload counts as failed.
void tst_PaxendoRequests::pictureTagFromTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("tag");

    QTest::newRow("plain answer") << QByteArray("pic/x.jpg^a^10x20x300x200")
                                  << R"(<img width="300" height="200" src="pic/x.jpg">)";
    QTest::newRow("inside HTML, EUC-KR")
        << eucKr(QStringLiteral(
               "<html><body><p>http://img/사진.png^사진^1x2x640x480</p></body></html>"))
        << R"(<img width="640" height="480" src="http://img/사진.png">)";
    QTest::newRow("more values") << QByteArray("p.gif^n^1x2x3x4x5")
                                 << R"(<img width="3" height="4" src="p.gif">)";
    QTest::newRow("more pieces") << QByteArray("p.gif^n^1x2x3x4^extra")
                                 << R"(<img width="3" height="4" src="p.gif">)";
    QTest::newRow("double bars removed")
        << QByteArray("pic/a||b.jpg^n^1x2x3x4") << R"(<img width="3" height="4" src="pic/ab.jpg">)";
    QTest::newRow("white space simplified")
        << QByteArray("\n  p.jpg^n^1x2x3x4  \n") << R"(<img width="3" height="4" src="p.jpg">)";
    // The entities are decoded to a quote and an ampersand when the answer is read, then escaped
    // again for the src attribute.
    QTest::newRow("entities decoded, quotes escaped") << QByteArray(
        "a&quot;b&amp;c.jpg^n^1x2x3x4") << R"(<img width="3" height="4" src="a&quot;b&amp;c.jpg">)";
    QTest::newRow("empty address") << QByteArray("^^^") << QString();
    QTest::newRow("two values only") << QByteArray("u^v^300x200") << QString();
    // One value short. The size is taken by position from the front, so ending in 300x200 does not
    // help.
    QTest::newRow("three values only") << QByteArray("u^v^1x300x200") << QString();
    QTest::newRow("two pieces") << QByteArray("u^1x2x3x4") << QString();
    QTest::newRow("error page") << eucKr(QStringLiteral("<html><body>업로드 실패</body></html>"))
                                << QString();
    QTest::newRow("empty answer") << QByteArray() << QString();
    QTest::newRow("JSON") << QByteArray(R"({"url":"p.jpg","w":3})") << QString();
    QTest::newRow("50 MB answer") << QByteArray(50 * 1024 * 1024, 'x') << QString();
}

void tst_PaxendoRequests::pictureTagFromTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, tag);
    m_site->server().answer(imagePath, Answer::text(answer));
    // The message is part of the test, since QtTest fails a function whose announced message does
    // not arrive. It has to be announced before the upload, and just for the rows that give no
    // tag.
    if (tag.isEmpty())
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(QStringLiteral("^Paxendo 이미지 업로드 실패 MSG: ")));
    QCOMPARE(m_control->uploadImage(picture(QStringLiteral("p.png"))), tag);
}

// The type follows the extension in any letter case, not the content, which picture() writes as
// PNG for every row. An unknown or missing extension gives an empty type.
void tst_PaxendoRequests::pictureFormParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("A.JPG") << "A.JPG" << QByteArray("images/jpg");
    QTest::newRow("b.jpeg") << "b.jpeg" << QByteArray("images/jpg");
    QTest::newRow("c.png") << "c.png" << QByteArray("images/png");
    QTest::newRow("d.Gif") << "d.Gif" << QByteArray("images/gif");
    QTest::newRow("x.webp") << "x.webp" << QByteArray();
    QTest::newRow("no extension") << "picture" << QByteArray();
    QTest::newRow("Korean name") << "사진 1.png" << QByteArray("images/png");
    // A quote ends no quoted name and a line break adds no header line.
    QTest::newRow("quote and line break")
        << "a\"b\r\nX-Injected: yes.jpg" << QByteArray("images/jpg");
}

void tst_PaxendoRequests::pictureFormParts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, type);
    const QString path = picture(name);
    QFile file(path);
    // If picture() failed, the path is empty and the case stops here.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    m_site->server().answer(imagePath, Answer::text("p^n^1x2x3x4"));
    m_control->uploadImage(path);

    const QList<sitesim::Request> sent = m_site->server().requests(imagePath);
    QCOMPARE(sent.size(), 1);
    const sitesim::Request &request = sent.first();
    QVERIFY(request.tls);
    QVERIFY(!request.hasHeader("Referer"));
    QCOMPARE(request.header("Accept-Language"), QByteArray("ko"));
    // The number of parts is checked before at() is used, and their order is fixed: type, act,
    // file.
    QCOMPARE(request.parts.size(), 3);
    QCOMPARE(request.parts.at(0).name, QByteArray("image_type"));
    QCOMPARE(request.parts.at(0).content, type);
    QCOMPARE(request.parts.at(1).name, QByteArray("act"));
    QCOMPARE(request.parts.at(1).content, QByteArray("ok"));
    QCOMPARE(request.parts.at(2).name, QByteArray("AttachFile"));
    QCOMPARE(request.parts.at(2).contentType, QByteArray("application/octet-stream"));
    // The whole local path travels as the file name, with backslashes and percent-encoded, so it
    // is decoded before the comparison.
    QCOMPARE(QUrl::fromPercentEncoding(request.parts.at(2).fileName),
        QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')));
    QCOMPARE(request.parts.at(2).content, bytes);
}

void tst_PaxendoRequests::missingPictureGivesNoTag()
{
    // An unreadable picture is found before anything is sent, so it gives a local warning and the
    // simulator records no request.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^picture upload: cannot read")));
    QCOMPARE(m_control->uploadImage(m_dir.filePath(QStringLiteral("gone.png"))), QString());
    QVERIFY(m_site->server().requests().isEmpty());
}

void tst_PaxendoRequests::demoSiteServesTheUploadedPicture()
{
    QVERIFY(logInDemo());
    const QString path = picture(QStringLiteral("포스터.png"), 320, 180);
    const QString tag = m_control->uploadImage(path);
    // The tag must carry 320 by 180, the size of the picture made above, which a fixed size in the
    // answer would not match. The capture is the address to fetch.
    const QRegularExpressionMatch match = QRegularExpression(
        QStringLiteral("^<img width=\"320\" height=\"180\" src=\"(http://[^\"]+)\">$"))
                                              .match(tag);
    QVERIFY2(match.hasMatch(), qPrintable(tag));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A separate manager that shares no login with the control, so the picture must be open to
    // viewers who are not logged in.
    QNetworkAccessManager browser;
    QNetworkReply *reply = browser.get(QNetworkRequest(QUrl(match.captured(1))));
    // finished arrives through the event loop, so a spy made after get() but before wait() does
    // not miss it.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(
        reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
    QCOMPARE(reply->readAll(), file.readAll());
    delete reply;
}

void tst_PaxendoRequests::demoSiteWantsALogin()
{
    // uploadImage() returns just an empty string on refusal; the site's reason shows up in the log
    // message, which is matched here.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("로그인 후 이용해 주세요")));
    QCOMPARE(m_control->uploadImage(picture(QStringLiteral("p.png"))), QString());
    QVERIFY(!m_control->checkItemBold());
    // Starts as true, so the check below would fail if the query's result were not stored.
    bool ok = true;
    QVERIFY(listed(QString(), QString(), 10, &ok).isEmpty());
    QVERIFY(!ok);
}

// Permission is the lower-case word true anywhere in the answer. TRUE is a refusal here, unlike in
// bumpUpAnswers_data().
void tst_PaxendoRequests::itemChecks_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("true inside text") << QByteArray("<script>r=true;</script>") << true;
    QTest::newRow("capitals") << QByteArray("TRUE") << false;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_PaxendoRequests::itemChecks()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, allowed);
    m_site->server().answer(itemPath, Answer::text(answer));
    // Both checks use the same page and differ in the body. Two calls must give two requests, so
    // the first answer is not reused for the second.
    QCOMPARE(m_control->checkItemBold(), allowed);
    QCOMPARE(m_control->checkItemColor(), allowed);
    const QList<sitesim::Request> sent = m_site->server().requests(itemPath);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).body, QByteArray("item=bold"));
    QCOMPARE(sent.at(1).body, QByteArray("item=color"));
    QCOMPARE(sent.at(0).header("User-Agent"),
        QByteArray(
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; WOW64; Trident/4.0; SLCC1)"));
}

void tst_PaxendoRequests::contentListRequest()
{
    // An empty list will do, as this case looks at the request and ignores the query's result.
    m_site->server().answer(listPath, Answer::json(R"({"list":[]})"));
    listed(QStringLiteral("10"), QStringLiteral("a+b 한"), 20);
    const QList<sitesim::Request> sent = m_site->server().requests(listPath);
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().tls);
    // The first argument goes to cate1, while cate2 stays empty. In the search text the plus
    // becomes %2B and the space %20, so the site can tell them apart.
    QCOMPARE(sent.first().body,
        QByteArray("type=list&tab2=1&tab=8&search=a%2Bb%20%ED%95%9C&orderby_type=desc"
                   "&orderby=pos&limit=20&cate2=&cate1=10&block_list="));
}

// "ok" is the result of the query: true takes a list array with at least one element, whatever the
// elements are.
void tst_PaxendoRequests::contentListAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<Listed>>("calls");

    // Counts and dates come as texts and become ints: "12" gives 12, while "x" and an empty text
    // give 0.
    QTest::newRow("two contents") << QByteArray(
        R"({"list":[{"idx":"7","state":"게시중","title":"가","code_cate2":"1010","d_cnt":"12",)"
        R"("expiredate":"20271231"},{"idx":"8","state":"심사중","title":"나","code_cate2":"2010",)"
        R"("d_cnt":"x","expiredate":""}]})")
                                  << true
                                  << QList<Listed> { { "7", 2, "가", "1010", 12, 20271231 },
                                         { "8", 1, "나", "2010", 0, 0 } };
    // Numbers are not converted to the texts expected, so the strings come out empty and the ints
    // 0, yet the element still causes a callback.
    QTest::newRow("numbers where texts are read") << QByteArray(
        R"({"list":[{"idx":7,"state":2,"title":1,"code_cate2":1,"d_cnt":12,"expiredate":3}]})")
                                                  << true
                                                  << QList<Listed> { { "", 0, "", "", 0, 0 } };
    QTest::newRow("elements that are not objects")
        << QByteArray(R"({"list":[1,"a",null]})") << true
        << QList<Listed> { { "", 0, "", "", 0, 0 }, { "", 0, "", "", 0, 0 },
               { "", 0, "", "", 0, 0 } };
    QTest::newRow("empty list") << QByteArray(R"({"list":[]})") << false << QList<Listed>();
    QTest::newRow("list an object")
        << QByteArray(R"({"list":{"idx":"7"}})") << false << QList<Listed>();
    QTest::newRow("no list") << QByteArray(R"({"error":"error"})") << false << QList<Listed>();
    QTest::newRow("empty object") << QByteArray("{}") << false << QList<Listed>();
    QTest::newRow("JSON array") << QByteArray(R"([{"list":[{"idx":"7"}]}])") << false
                                << QList<Listed>();
    QTest::newRow("not JSON") << QByteArray("<html/>") << false << QList<Listed>();
    QTest::newRow("empty answer") << QByteArray() << false << QList<Listed>();
    QTest::newRow("50 MB answer") << QByteArray(50 * 1024 * 1024, '[') << false << QList<Listed>();
}

void tst_PaxendoRequests::contentListAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QList<Listed>, calls);
    m_site->server().answer(listPath, Answer::json(answer));
    // Starts as the opposite of the expected value, so the last check passes only if listed() sets
    // it.
    bool result = !ok;
    QCOMPARE(listed(QString(), QString(), 10, &result), calls);
    QCOMPARE(result, ok);
}

// Matching is by part of the text, and order counts: 게시중지 contains 게시중 as well as 중지, so the stop
// has to be looked for first to give 3 and not 2. A space inside the word breaks the match and
// gives 0.
void tst_PaxendoRequests::stateCodes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("code");
    QTest::newRow("게시중지, stopped before posted") << "게시중지" << 3;
    QTest::newRow("중지") << "일시 중지" << 3;
    QTest::newRow("게시중") << "게시중" << 2;
    QTest::newRow("등록중") << "등록중" << 1;
    QTest::newRow("심사중") << "[심사중]" << 1;
    QTest::newRow("게시요청") << "게시요청" << 1;
    QTest::newRow("spaced") << "게시 중" << 0;
    QTest::newRow("other") << "삭제" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_PaxendoRequests::stateCodes()
{
    QFETCH(QString, state);
    QFETCH(int, code);
    // The state is put into the JSON unescaped, so a row must hold no quote or backslash.
    m_site->server().answer(
        listPath, Answer::json(R"({"list":[{"idx":"1","state":")" + state.toUtf8() + R"("}]})"));
    QCOMPARE(listed().value(0).state, code);
}

void tst_PaxendoRequests::bumpUpRequest()
{
    m_site->server().answer(listPath, Answer::text(eucKr(QStringLiteral("true"))));
    QString message;
    QVERIFY(m_control->bumpUpContent(QStringLiteral("9001"), message));
    const QList<sitesim::Request> sent = m_site->server().requests(listPath);
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().tls);
    // The brackets of idx[] stay bare. The limit and order fields are sent although the call takes
    // just the index.
    QCOMPARE(sent.first().body,
        QByteArray("type=up&cate1=&cate2=&limit=7&orderby=pos&orderby_type=desc&idx[]=9001"));
}

// Here true counts in any letter case, and success replaces the site's text with 처리 완료. Otherwise
// the message is the site's own text, empty if it sent none.
void tst_PaxendoRequests::bumpUpAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("message");
    QTest::newRow("true") << QByteArray("true") << true << "처리 완료";
    QTest::newRow("capitals") << QByteArray("TRUE") << true << "처리 완료";
    QTest::newRow("inside a script")
        << QByteArray("<script>parent.done(True);</script>") << true << "처리 완료";
    QTest::newRow("refusal in EUC-KR")
        << eucKr(QStringLiteral("하루 한 번만 가능합니다.")) << false << "하루 한 번만 가능합니다.";
    QTest::newRow("empty") << QByteArray() << false << "";
}

void tst_PaxendoRequests::bumpUpAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, done);
    QFETCH(QString, message);
    Answer scripted = Answer::text(answer);
    // The header claims UTF-8 while the refusal row sends EUC-KR bytes, so a readable message
    // shows that the declared charset is not followed.
    scripted.contentType = "text/html; charset=UTF-8";
    m_site->server().answer(listPath, scripted);
    // A preset text shows that the message is overwritten, even by an empty one.
    QString got = QStringLiteral("before");
    QCOMPARE(m_control->bumpUpContent(QStringLiteral("5"), got), done);
    QCOMPARE(got, message);
}

void tst_PaxendoRequests::demoSiteBumpsOnlyOwnContents()
{
    QVERIFY(logInDemo());
    // The list starts with 9001, so 9002 at the front afterwards is the effect of the call
    // between.
    QCOMPARE(listed().value(0).idx, QStringLiteral("9001"));
    QString message;
    QVERIFY(m_control->bumpUpContent(QStringLiteral("9002"), message));
    QCOMPARE(listed().value(0).idx, QStringLiteral("9002"));
    QVERIFY(!m_control->bumpUpContent(QStringLiteral("123"), message));
    QCOMPARE(message, QStringLiteral("끌어올릴 자료를 찾을 수 없습니다."));
}

void tst_PaxendoRequests::silentSiteFailsEveryRequest()
{
    // Four requests below have to run into the timeout, so 300 ms each keeps the case to little
    // more than a second.
    QVERIFY(m_site->rewriteConf("[network]\ntimeout_ms=300\n"));
    Answer never;
    never.never = true;
    for (const QByteArray &path : { imagePath, listPath, itemPath })
        m_site->server().answer(path, never);

    QTest::ignoreMessage(
        QtInfoMsg, QRegularExpression(QStringLiteral("^Paxendo 이미지 업로드 실패 MSG: ")));
    QCOMPARE(m_control->uploadImage(picture(QStringLiteral("p.png"))), QString());
    QVERIFY(!m_control->checkItemBold());
    bool ok = true;
    QVERIFY(listed(QString(), QString(), 10, &ok).isEmpty());
    QVERIFY(!ok);
    QString message = QStringLiteral("before");
    QVERIFY(!m_control->bumpUpContent(QStringLiteral("1"), message));
    QCOMPARE(message, QString());
    // One request per call, so a timeout is not followed by another try.
    QCOMPARE(m_site->server().requests().size(), 4);
}

// The site serves lists under its www name and pictures from a host of their
// own; here those two roles name the simulator as localhost, the web host as
// 127.0.0.1, so the Host header tells which role each request used.
void tst_PaxendoRequests::eachRequestGoesToItsHost()
{
    // Both names lead to the same simulator and port, but the client puts the name it was given
    // into the Host header.
    const QByteArray other
        = m_site->server().httpsBase().replace("127.0.0.1", "localhost").toLatin1();
    QVERIFY(m_site->rewriteConf("[hosts]\nwww=" + other + "\nimage=" + other + "\n"));
    // Nothing is scripted and nobody is logged in, so the results are ignored; the requests are
    // recorded all the same.
    m_control->checkItemBold();
    listed();
    QString message;
    m_control->bumpUpContent(QStringLiteral("9001"), message);
    m_control->uploadImage(picture(QStringLiteral("p.png")));

    // Cuts off the scheme and leaves host and port, the form in which the Host header has them.
    const QByteArray web = m_site->server().httpsBase().mid(int(qstrlen("https://"))).toLatin1();
    const QByteArray localhost = other.mid(int(qstrlen("https://")));
    QByteArrayList hosts;
    for (const sitesim::Request &request : m_site->server().requests())
        hosts.append(request.path + ' ' + request.header("Host"));
    // The item check stays on the web host, which the conf above does not change. The list and the
    // move up share the www role, and the picture uses the image role.
    QCOMPARE(hosts,
        QByteArrayList({ itemPath + ' ' + web, listPath + ' ' + localhost,
            listPath + ' ' + localhost, imagePath + ' ' + localhost }));
}

QTEST_MAIN(tst_PaxendoRequests)
#include "tst_paxendorequests.moc"
