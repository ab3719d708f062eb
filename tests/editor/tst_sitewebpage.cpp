#include "data/siteconfig.h"
#include "editor/sitewebpage.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"
#include "tests/common/webenginetestmain.h"
#include "tests/editor/webpagetools.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using sitesim::Answer;

namespace {
IsolatedHome home;
const QByteArray pagePath = "/contents/poster_select.html";
} // namespace

// An embedded page of the site trusts the CA that site.conf names, and only
// that one: without it sitesim's certificate is refused as before.
class tst_SiteWebPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void trustFollowsTheConfiguredCa_data();
    void trustFollowsTheConfiguredCa();

private:
    SiteFixture *m_site = nullptr;
};

void tst_SiteWebPage::initTestCase()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
    m_site->server().answer(pagePath, Answer::text("<title>site page</title>"));
}

void tst_SiteWebPage::cleanupTestCase()
{
    delete m_site;
}

void tst_SiteWebPage::trustFollowsTheConfiguredCa_data()
{
    QTest::addColumn<QByteArray>("caFileText");
    QTest::addColumn<bool>("trusted");
    // The browser keeps an accepted certificate for the rest of the process,
    // so the refusal comes first.
    QTest::newRow("no certificate in the file") << QByteArray("not a certificate\n") << false;
    QTest::newRow("sitesim's CA") << sitesim::Server::caCertificatePem() << true;
}

void tst_SiteWebPage::trustFollowsTheConfiguredCa()
{
    QFETCH(QByteArray, caFileText);
    QFETCH(bool, trusted);
    // The CA file that site.conf names, read at each certificate error.
    QFile ca(QFileInfo(m_site->confPath()).dir().filePath(QStringLiteral("sitesim-ca.pem")));
    QVERIFY(ca.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(ca.write(caFileText), caFileText.size());
    ca.close();
    m_site->server().clearRequests();

    SiteWebPage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(SiteConfig::current().url(SiteConfig::Host::Web, QString::fromLatin1(pagePath)));
    QVERIFY(loaded.wait(15000));
    QCOMPARE(loaded.first().first().toBool(), trusted);
    QCOMPARE(m_site->server().requests(pagePath).size(), trusted ? 1 : 0);
    if (trusted)
        QCOMPARE(WebPageTools::evaluate(&page, "document.title").toString(),
            QStringLiteral("site page"));
}

PAXENDO_WEBENGINE_TEST_MAIN(tst_SiteWebPage)

#include "tst_sitewebpage.moc"
