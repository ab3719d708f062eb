/*
 * Checks that cookies in the control's jar are handed to the default web engine profile, so that
 * pages loaded there send them. Each test fills the jar or leaves it empty, calls
 * syncCookiesToWebView() and looks at the store's cookieAdded signals; cookieOfPageRequest() then
 * loads a page and returns the Cookie header that the fixture's server received. The server lasts
 * for the whole run, while the control is made anew for each function.
 */
#include "site/wwpaxendocontrol.h"
#include "tests/common/isolatedhome.h"
#include "tests/common/sitefixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <unistd.h>

using sitesim::Answer;

namespace {
// At namespace scope, so that it is built before main() creates the application.
IsolatedHome home;
const QByteArray pagePath = "/contents/uploadEditor.html";
} // namespace

// The login cookies reach the embedded browser: its pages of the site are
// requested with the session.
class tst_CookieSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void emptyJarReturnsAtOnce();
    void loginCookiesGoWithThePagesRequests();
    void unconfirmedCookieHoldsTheBoundAtMost();

private:
    QByteArray cookieOfPageRequest();

    SiteFixture *m_site = nullptr;
    wwPaxendoControl *m_control = nullptr;
};

// One server for the whole case, reset between functions.
void tst_CookieSync::initTestCase()
{
    m_site = new SiteFixture;
    QVERIFY(m_site->isReady());
}

void tst_CookieSync::cleanupTestCase()
{
    delete m_site;
}

void tst_CookieSync::init()
{
    QVERIFY(m_site->reset());
    m_site->server().answer(pagePath, Answer::text("<html><body>editor</body></html>"));
    m_control = new wwPaxendoControl;
    // The default profile is shared by the whole process, so cookies of an earlier function would
    // otherwise go with this one's requests.
    QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
}

void tst_CookieSync::cleanup()
{
    delete m_control;
}

// A failure comes back as text in place of the header, so the caller's comparison fails and shows
// the reason. An empty result means that the page was requested without a cookie.
QByteArray tst_CookieSync::cookieOfPageRequest()
{
    QWebEnginePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl(m_control->siteUrl() + QString::fromLatin1(pagePath)));
    if (!loaded.wait(20000) || !loaded.first().first().toBool())
        return "page did not load";
    const QList<sitesim::Request> sent = m_site->server().requests(pagePath);
    // The last request counts, as a test may load the page more than once.
    return sent.isEmpty() ? QByteArray("no request") : sent.last().header("Cookie");
}

void tst_CookieSync::emptyJarReturnsAtOnce()
{
    QSignalSpy added(
        QWebEngineProfile::defaultProfile()->cookieStore(), &QWebEngineCookieStore::cookieAdded);
    // Returning at once means waiting in no event loop: a call queued
    // before it has not run when it returns.
    bool queuedRan = false;
    QObject queue;
    QTimer::singleShot(0, &queue, [&queuedRan] { queuedRan = true; });
    m_control->syncCookiesToWebView();
    QVERIFY(!queuedRan);
    QCOMPARE(added.count(), 0);
}

void tst_CookieSync::loginCookiesGoWithThePagesRequests()
{
    // Shows that no cookie is sent before the login, so the one found at the end comes from the
    // sync.
    QCOMPARE(cookieOfPageRequest(), QByteArray());
    QString nickname;
    QString message;
    QVERIFY(
        m_control->login(QStringLiteral("demo"), QStringLiteral("demo1234"), nickname, message));
    // Name and value alone, joined by "=", is also the form of a Cookie header with one cookie, so
    // the two can be compared directly.
    const QByteArray session
        = m_control->cookieJar()->allCookies().value(0).toRawForm(QNetworkCookie::NameAndValueOnly);
    QVERIFY(session.startsWith("PAXSESS="));

    QSignalSpy added(
        QWebEngineProfile::defaultProfile()->cookieStore(), &QWebEngineCookieStore::cookieAdded);
    m_control->syncCookiesToWebView();
    // Checked without waiting: the sync must not return before the store has confirmed the cookie.
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QNetworkCookie>().name(), QByteArray("PAXSESS"));
    QCOMPARE(cookieOfPageRequest(), session);
}

void tst_CookieSync::unconfirmedCookieHoldsTheBoundAtMost()
{
    const QUrl site(m_control->siteUrl());
    // The control character in the name is accepted by the jar, as the size check below shows, but
    // not by the browser's store. The escape ends before the "n", which is no hex digit.
    QNetworkCookie rejected("bad\x01name", "v");
    QNetworkCookie good("good", "1");
    QVERIFY(m_control->cookieJar()->setCookiesFromUrl({ rejected, good }, site));
    QCOMPARE(m_control->cookieJar()->cookiesForUrl(site).size(), 2);

    QSignalSpy added(
        QWebEngineProfile::defaultProfile()->cookieStore(), &QWebEngineCookieStore::cookieAdded);
    QCOMPARE(m_control->cookieConfirmationMs(), 5000);
    // Shortens the wait from the 5000 ms checked above, and gives the lower limit for the elapsed
    // time below.
    m_control->setCookieConfirmationMs(300);
    // QTest also fails the function if this warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "cookie store did not confirm the cookie \"bad\\x01name\"");
    QElapsedTimer timer;
    timer.start();
    m_control->syncCookiesToWebView();
    // The bound's timer is precise, so it never ends the wait early; a wait
    // with no bound would never return.
    const qint64 elapsed = timer.elapsed();
    qInfo("the sync returned after %lld ms", elapsed);
    QVERIFY2(elapsed >= 300, QByteArray::number(elapsed).constData());
    // The rejected cookie comes first in the list, yet the good one must still be added.
    QCOMPARE(added.count(), 1);
    QCOMPARE(cookieOfPageRequest(), QByteArray("good=1"));
}

int main(int argc, char *argv[])
{
    // Chromium does not start its sandbox for the root user.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared contexts, and the attribute must be set before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_CookieSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cookiesync.moc"
