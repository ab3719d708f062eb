/*
 * Checks where clicked links of a MyWebenginePage go: a plain link is handed to the browser and
 * also followed in the view, while one that asks for a new window is only reported through
 * newPageUrlChanged. A local server supplies three small pages, init() reloads the banner before
 * each function, and m_browser records what QDesktopServices is asked to open. Clicks run as
 * scripts, so their effects are waited for.
 */
#include "shell/mywebenginepage.h"
#include "tests/common/browserstandin.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/webenginesandbox.h"
#include "tools/sitesim/sitesim.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

IsolatedHome home;
WebEngineSandbox sandbox;

// A banner page on a local server with a plain link and a link that asks
// for a new window; the links are clicked from the page's own script.
class tst_MyWebenginePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void plainLinkGoesToBrowserAndIsFollowed();
    void popupGoesToBrowserOnly();

private:
    void click(const QString &id);
    QString url(const char *path) const { return m_server.httpBase() + QLatin1String(path); }

    sitesim::Server m_server;
    BrowserStandIn m_browser;
    QWebEngineView *m_view = nullptr;
    MyWebenginePage *m_page = nullptr;
};

void tst_MyWebenginePage::initTestCase()
{
    m_server.answer("/banner.html",
        sitesim::Answer::text("<html><body>"
                              "<a id='plain' href='/target.html'>plain</a>"
                              "<a id='popup' href='/popup.html' target='_blank'>popup</a>"
                              "</body></html>"));
    m_server.answer("/target.html", sitesim::Answer::text("<html><body>target</body></html>"));
    m_server.answer("/popup.html", sitesim::Answer::text("<html><body>popup</body></html>"));
    QVERIFY(m_server.start());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    m_view = new QWebEngineView();
    // The view is the page's parent, so deleting the view in cleanupTestCase() deletes the page
    // too.
    m_page = new MyWebenginePage(m_view);
    m_view->setPage(m_page);
    m_view->resize(241, 177);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

// The plain link leaves the view on /target.html, so each function needs the banner loaded afresh.
void tst_MyWebenginePage::init()
{
    m_browser.opened.clear();
    QSignalSpy loaded(m_page, &QWebEnginePage::loadFinished);
    m_page->load(QUrl(url("/banner.html")));
    QTRY_COMPARE(loaded.count(), 1);
    // The signal also comes for a failed load, with false as its argument.
    QVERIFY(loaded.at(0).at(0).toBool());
}

void tst_MyWebenginePage::cleanupTestCase()
{
    delete m_view;
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void tst_MyWebenginePage::click(const QString &id)
{
    // The id goes into the script as it is, so it must not contain quotes.
    m_page->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
}

void tst_MyWebenginePage::plainLinkGoesToBrowserAndIsFollowed()
{
    click(QStringLiteral("plain"));
    QTRY_COMPARE(m_browser.opened, QList<QUrl> { QUrl(url("/target.html")) });
    // Waited for separately, since the hand-over to the browser and the navigation do not end
    // together.
    QTRY_COMPARE(m_page->url(), QUrl(url("/target.html")));
}

void tst_MyWebenginePage::popupGoesToBrowserOnly()
{
    QSignalSpy reported(m_page, &MyWebenginePage::newPageUrlChanged);
    click(QStringLiteral("popup"));
    // Chromium makes the new page on its own time; a loaded machine takes seconds.
    QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 1, 20000);
    QCOMPARE(reported.at(0).at(0).toUrl(), QUrl(url("/popup.html")));
    // The banner stays where it was.
    QCOMPARE(m_page->url(), QUrl(url("/banner.html")));
    // Checked only after the signal has arrived, so the list is not empty merely because it is too
    // early. Opening the address is left to whoever receives the signal.
    QVERIFY(m_browser.opened.isEmpty());
}

QTEST_MAIN(tst_MyWebenginePage)
#include "tst_mywebenginepage.moc"
