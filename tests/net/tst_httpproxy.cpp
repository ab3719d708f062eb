#include "net/httpproxy.h"

#include <QNetworkProxyFactory>
#include <QTest>
#include <QUrl>

// Which proxy a request takes: the system's for its scheme, none for this
// machine and none for what no_proxy names.
class tst_HttpProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noProxyNamesHostsAndDomains_data();
    void noProxyNamesHostsAndDomains();
    void eachSchemeTakesItsOwnProxy_data();
    void eachSchemeTakesItsOwnProxy();
};

void tst_HttpProxy::initTestCase()
{
    // As the programs run: the system's configuration, from the environment here.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

void tst_HttpProxy::cleanup()
{
    for (const char *name : { "http_proxy", "https_proxy", "no_proxy", "NO_PROXY" })
        qunsetenv(name);
}

void tst_HttpProxy::noProxyNamesHostsAndDomains_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<bool>("bypassed");
    QTest::newRow("the host itself") << "site.test" << QByteArray("site.test") << true;
    QTest::newRow("a name below a domain") << "a.site.test" << QByteArray(".site.test") << true;
    QTest::newRow("a domain without its dot") << "a.site.test" << QByteArray("site.test") << true;
    QTest::newRow("a name that only ends alike")
        << "mysite.test" << QByteArray("site.test") << false;
    QTest::newRow("one of a list, with spaces")
        << "www.paxendo.test" << QByteArray("x.test , *.paxendo.test") << true;
    QTest::newRow("letter case") << "WWW.Site.Test" << QByteArray("site.test") << true;
    QTest::newRow("everything") << "any.test" << QByteArray("*") << true;
    QTest::newRow("nothing named") << "any.test" << QByteArray() << false;
    QTest::newRow("an address") << "10.0.0.1" << QByteArray("10.0.0.1") << true;
}

void tst_HttpProxy::noProxyNamesHostsAndDomains()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, noProxy);
    QFETCH(bool, bypassed);
    QCOMPARE(HttpProxy::bypassed(host, noProxy), bypassed);
}

void tst_HttpProxy::eachSchemeTakesItsOwnProxy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<QString>("proxy"); // "user:password@host:port", "" for none
    QTest::newRow("plain http") << "http://site.test/x" << QByteArray() << "u:p@w@plain:3128";
    QTest::newRow("https") << "https://site.test/x" << QByteArray() << ":@secure:8443";
    QTest::newRow("named by no_proxy") << "http://site.test/x" << QByteArray("site.test") << "";
    QTest::newRow("loopback") << "http://127.0.0.1:9/x" << QByteArray() << "";
    QTest::newRow("localhost") << "http://localhost:9/x" << QByteArray() << "";
}

void tst_HttpProxy::eachSchemeTakesItsOwnProxy()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, noProxy);
    QFETCH(QString, proxy);
    // The password's "@" comes percent-encoded in the address.
    qputenv("http_proxy", "http://u:p%40w@plain:3128");
    qputenv("https_proxy", "http://secure:8443");
    qputenv("no_proxy", noProxy);
    const QNetworkProxy chosen = HttpProxy::forUrl(QUrl(url));
    if (proxy.isEmpty()) {
        QCOMPARE(chosen.type(), QNetworkProxy::NoProxy);
        return;
    }
    QVERIFY(HttpProxy::isHttp(chosen));
    QCOMPARE(QStringLiteral("%1:%2@%3:%4")
                 .arg(chosen.user(), chosen.password(), chosen.hostName())
                 .arg(chosen.port()),
        proxy);
}

QTEST_GUILESS_MAIN(tst_HttpProxy)
#include "tst_httpproxy.moc"
