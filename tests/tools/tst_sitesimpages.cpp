/*
 * Requests the simulated site's pages, poster searches and pictures over HTTP and compares status,
 * type and content. One fixture serves the whole run, which works because the tests just read from
 * it. Requests pass through fetch(), which waits for the asynchronous HttpRequest and hands back a
 * plain copy of the answer. Data rows name the expected titles and poster numbers, so a change in
 * the served catalogue has to be followed here.
 */
#include "net/httprequest.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTextCodec>

namespace {

IsolatedHome home;

// fetch() fills this by position, so the order of the fields must match its return list.
struct Fetched {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

} // namespace

// What sitesim serves besides the site's modules: the poster catalogue and
// the pages that the program's windows show or open.
class tst_SitesimPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void posterSearch_data();
    void posterSearch();
    void posterPictures();

private:
    Fetched fetch(const QString &address);

    // Lives from initTestCase() to cleanupTestCase(), shared by the tests in between.
    SiteFixture *m_site = nullptr;
};

void tst_SitesimPages::initTestCase()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
}

void tst_SitesimPages::cleanupTestCase()
{
    delete m_site;
}

Fetched tst_SitesimPages::fetch(const QString &address)
{
    HttpRequest request { HttpTransport() };
    QEventLoop loop;
    connect(&request, &HttpRequest::finished, &loop, &QEventLoop::quit);
    request.start("GET", QUrl(address), HttpHeaders());
    // The request may already have finished inside start(). Its signal then reached a loop that
    // was not running, where quit() has no effect, and exec() would wait for a second signal that
    // does not come.
    if (!request.isFinished())
        loop.exec();
    return { request.status(), request.header("Content-Type"), request.body() };
}

void tst_SitesimPages::pages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("contains");
    QTest::newRow("home") << "/"
                          << "Paxendo 웹하드" << QStringList();
    QTest::newRow("banner: a pop-up link and a plain one")
        << "/contents/seller_banner.html"
        << "판매자 배너"
        << QStringList { "target=\"_blank\"", "href=\"/contents/help_upload.html\"" };
    QTest::newRow("help") << "/contents/help_upload.html"
                          << "업로드 도움말 - Paxendo" << QStringList { "포스터 검색", "5MB" };
    QTest::newRow("poster start page") << "/contents/poster_select.html"
                                       << "포스터 선택" << QStringList();
}

void tst_SitesimPages::pages()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QStringList, contains);
    // The paths in the rows bring their own leading slash.
    const Fetched page = fetch(m_site->server().httpBase() + path);
    QCOMPARE(page.status, 200);
    QCOMPARE(page.contentType, QByteArray("text/html; charset=UTF-8"));
    const QString text = QString::fromUtf8(page.body);
    // The dot does not match a line break, so the title has to stand on one line. A page without a
    // title captures an empty text and fails the comparison.
    QCOMPARE(
        QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(text).captured(1), title);
    for (const QString &piece : qAsConst(contains))
        QVERIFY2(text.contains(piece), qPrintable(piece));
}

void tst_SitesimPages::posterSearch_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("found");
    // Both numbers must come in this order, as the lists are compared element by element.
    QTest::newRow("korean") << "별빛" << QStringList { "70101", "70106" };
    QTest::newRow("english, any letter case") << "SEOUL nights" << QStringList { "70102" };
    QTest::newRow("korean word inside a title") << "정원" << QStringList { "70103" };
    QTest::newRow("nothing like it") << "기생충" << QStringList();
    // An empty title finds nothing; it does not list the whole catalogue.
    QTest::newRow("empty title") << QString() << QStringList();
}

void tst_SitesimPages::posterSearch()
{
    QFETCH(QString, title);
    QFETCH(QStringList, found);
    // The title as the site reads it: EUC-KR bytes in escapes.
    const QByteArray escaped
        = QTextCodec::codecForName("EUC-KR")->fromUnicode(title).toPercentEncoding();
    const Fetched answer = fetch(m_site->server().httpBase()
        + QStringLiteral("/duro/poster.php?title=") + QString::fromLatin1(escaped));
    QCOMPARE(answer.status, 200);
    QStringList indexes;
    // A missing "post" reads as an empty array, which is also what the rows without a match
    // expect.
    for (const QJsonValue &candidate :
        QJsonDocument::fromJson(answer.body).object().value(QLatin1String("post")).toArray()) {
        const QJsonObject poster = candidate.toObject();
        // Appended before the picture's address is checked, because that check takes this poster's
        // number from indexes.last().
        indexes.append(poster.value(QLatin1String("idx")).toString());
        QVERIFY(poster.value(QLatin1String("rel_poster")).toString().contains(QLatin1Char('(')));
        QCOMPARE(poster.value(QLatin1String("img_url")).toString(),
            m_site->server().httpBase()
                + QStringLiteral("/duro/poster/%1.png").arg(indexes.last()));
    }
    QCOMPARE(indexes, found);
}

void tst_SitesimPages::posterPictures()
{
    for (const char *idx : { "70101", "70108" }) {
        const Fetched picture = fetch(m_site->server().httpBase()
            + QStringLiteral("/duro/poster/%1.png").arg(QLatin1String(idx)));
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/png"));
        // Bytes that are not a PNG give a null image, whose size cannot equal the expected one.
        QCOMPARE(QImage::fromData(picture.body, "PNG").size(), QSize(400, 570));
    }
    // A number outside the catalogue is an error, not a substitute picture.
    QCOMPARE(fetch(m_site->server().httpBase() + QStringLiteral("/duro/poster/1.png")).status, 404);
}

// QImage decodes without a GUI application, so the core one is enough.
QTEST_GUILESS_MAIN(tst_SitesimPages)

#include "tst_sitesimpages.moc"
