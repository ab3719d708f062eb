/*
 * Supplies what site implementations share: a network manager and cookie jar that work as a pair,
 * and plain defaults for operations a site does not override. Cookies left in the jar by requests
 * are what syncCookiesToWebView copies to the browser, so clearing them first leaves it nothing to
 * copy. The upload engine's state is separate from both.
 */
#include "site/iwwcontrol.h"

#include "frame/widgetutilities.h"
#include "site/sitelog.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

IWWControl::IWWControl()
{
    m_networkManager.setCookieJar(&m_cookieJar);
    // The control owns the jar; the manager must not delete it.
    m_cookieJar.setParent(nullptr);
}

IWWControl::~IWWControl() = default;

void IWWControl::reservedOperation1() { }

bool IWWControl::checkBumpUpSupport()
{
    showAlert(QStringLiteral("해당 사이트는 아직 끌어 올리기 기능을 지원하지 않습니다."));
    return false;
}

bool IWWControl::queryContentList(
    const QString &, const QString &, int, const ContentListCallback &)
{
    return true;
}

bool IWWControl::bumpUpContent(const QString &, QString &)
{
    return false;
}

void IWWControl::clearCookies()
{
    const QList<QNetworkCookie> cookies = m_cookieJar.allCookies();
    for (const QNetworkCookie &cookie : cookies)
        m_cookieJar.deleteCookie(cookie);
}

void IWWControl::reservedOperation2(const QVariant &, const QVariant &) { }

void IWWControl::syncCookiesToWebView()
{
    const QUrl url(siteUrl());
    const QList<QNetworkCookie> cookies = m_cookieJar.cookiesForUrl(url);
    if (cookies.isEmpty())
        return;
    QWebEngineCookieStore *store = QWebEngineProfile::defaultProfile()->cookieStore();
    // setCookie returns before the store has the cookie, so a local event loop waits for it; other
    // events still run meanwhile.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the bound is a promise to the store.
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (const QNetworkCookie &cookie : cookies) {
        store->setCookie(cookie, url);
        // Each cookie gets the full wait: at 5000 ms, three unconfirmed ones take about 15
        // seconds.
        bound.start(m_cookieConfirmationMs);
        loop.exec();
        // A fired single-shot timer is inactive, which tells a time-out from a confirmation; the
        // next cookie is still tried.
        if (!bound.isActive())
            qCWarning(lcSite) << "cookie store did not confirm the cookie" << cookie.name();
    }
}

void IWWControl::fillMainCategoryCombo(QComboBox *) { }

void IWWControl::fillSubCategoryCombo(QComboBox *, const QString &) { }

bool IWWControl::setUploadControl(const QString &clsid)
{
    if (engineReady)
        return true;
    if (!m_engineHost.setControl(clsid))
        return false;
    // Set only after success, so a failed creation is tried again on the next call.
    engineReady = true;
    return true;
}
