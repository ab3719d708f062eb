#include "data/siteconfig.h"
#include "editor/loadfailurenotice.h"
#include "editor/sitewebpage.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginetestmain.h"
#include "tests/editor/webpagetools.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using sitesim::Answer;

namespace {
IsolatedHome home;
const QByteArray pagePath = "/contents/poster_select.html";
// Only a guard against a hang: a loaded machine takes its time.
constexpr int pageWaitMs = 120000;

// A loopback port on which nothing listens: the connection is refused.
quint16 refusingPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}
} // namespace

// An embedded view whose page cannot be loaded shows the program's Korean
// message, never the browser's English error page.
class tst_LoadFailureNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedLoadIsToldInKorean_data();
    void failedLoadIsToldInKorean();
    void endedRendererIsToldInKorean();

private:
    std::unique_ptr<SiteFixture> m_site;
};

void tst_LoadFailureNotice::initTestCase()
{
    qRegisterMetaType<QWebEnginePage::RenderProcessTerminationStatus>();
    m_site = std::make_unique<SiteFixture>();
    QVERIFY(m_site->isReady());
    m_site->server().answer(pagePath, Answer::text("<title>site page</title><p>포스터</p>"));
}

void tst_LoadFailureNotice::cleanupTestCase()
{
    m_site.reset();
}

void tst_LoadFailureNotice::failedLoadIsToldInKorean_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fails");
    // The browser keeps an accepted certificate for the rest of the process,
    // so the refusal comes first; the site is stopped for the last row.
    QTest::newRow("untrusted certificate") << "untrusted" << true;
    QTest::newRow("site answers") << "site" << false;
    QTest::newRow("port that refuses") << "refused" << true;
    QTest::newRow("site stopped") << "stopped" << true;
}

void tst_LoadFailureNotice::failedLoadIsToldInKorean()
{
    QFETCH(QString, kind);
    QFETCH(bool, fails);
    QUrl address = SiteConfig::current().url(SiteConfig::Host::Web, QString::fromLatin1(pagePath));
    if (kind == QLatin1String("refused")) {
        address = QUrl(QStringLiteral("http://127.0.0.1/contents/poster_select.html"));
        address.setPort(refusingPort());
    }
    // Without a certificate in the configured CA file, sitesim's is not trusted.
    QFile ca(QFileInfo(m_site->confPath()).dir().filePath(QStringLiteral("sitesim-ca.pem")));
    QVERIFY(ca.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ca.write(kind == QLatin1String("untrusted") ? QByteArray("not a certificate\n")
                                                : sitesim::Server::caCertificatePem());
    ca.close();
    if (kind == QLatin1String("stopped"))
        m_site->server().stop();

    QWebEngineView view;
    view.setPage(new SiteWebPage(&view));
    const LoadFailureNotice *notice = LoadFailureNotice::attach(&view);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(address);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, pageWaitMs);
    QCOMPARE(loaded.first().first().toBool(), !fails);

    QCOMPARE(notice->isVisible(), fails);
    const QString page = WebPageTools::evaluate(view.page(), "document.body.innerText").toString();
    if (fails) {
        QCOMPARE(notice->text(), LoadFailureNotice::loadFailedText);
        QCOMPARE(notice->geometry(), view.rect());
        // The browser's own page would name the error in English.
        QVERIFY2(!page.contains(QLatin1String("ERR_")), qPrintable(page));
    } else {
        QCOMPARE(page, QStringLiteral("포스터"));
    }
}

// A renderer that ends (killed, crashed) leaves a view without a page.
void tst_LoadFailureNotice::endedRendererIsToldInKorean()
{
    QWebEngineView view;
    const LoadFailureNotice *notice = LoadFailureNotice::attach(&view);
    view.resize(400, 300);
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(QStringLiteral("<p>a page</p>"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, pageWaitMs);
    QSignalSpy ended(&view, &QWebEngineView::renderProcessTerminated);
    view.load(QUrl(QStringLiteral("chrome://kill")));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, pageWaitMs);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), LoadFailureNotice::rendererEndedText);
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_LoadFailureNotice)

#include "tst_loadfailurenotice.moc"
