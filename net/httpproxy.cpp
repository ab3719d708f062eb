/*
 * Chooses the proxy for a URL and prepares its credentials. Loopback hosts and no_proxy matches go
 * direct before the application's proxy factory is asked. After that only the factory's first
 * answer counts, and an empty list or DefaultProxy also means direct.
 */
#include "net/httpproxy.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QUrl>

namespace {

bool isOwnMachine(const QString &host)
{
    const QHostAddress address(host);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)
        || (!address.isNull() && address.isLoopback());
}

} // namespace

QNetworkProxy HttpProxy::forUrl(const QUrl &url)
{
    const QString host = url.host();
    QByteArray noProxy = qgetenv("no_proxy");
    // The upper-case variable counts only when the lower-case one is unset or empty.
    if (noProxy.isEmpty())
        noProxy = qgetenv("NO_PROXY");
    if (isOwnMachine(host) || bypassed(host, noProxy))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QList<QNetworkProxy> proxies
        = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty() || proxies.first().type() == QNetworkProxy::DefaultProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return proxies.first();
}

bool HttpProxy::bypassed(const QString &host, const QByteArray &noProxy)
{
    const QString name = host.toLower();
    for (const QByteArray &entry : noProxy.split(',')) {
        QString pattern = QString::fromLatin1(entry.trimmed()).toLower();
        if (pattern == QLatin1String("*"))
            return true;
        // "*.Example.com" is cut to "example.com", which matches example.com and a.example.com;
        // the dot put before the pattern below keeps badexample.com out.
        while (pattern.startsWith(QLatin1Char('*')) || pattern.startsWith(QLatin1Char('.')))
            pattern.remove(0, 1);
        if (!pattern.isEmpty() && (name == pattern || name.endsWith(QLatin1Char('.') + pattern)))
            return true;
    }
    return false;
}

bool HttpProxy::isHttp(const QNetworkProxy &proxy)
{
    return proxy.type() == QNetworkProxy::HttpProxy
        || proxy.type() == QNetworkProxy::HttpCachingProxy;
}

QByteArray HttpProxy::authorization(const QNetworkProxy &proxy)
{
    // A password without a user name is ignored.
    if (proxy.user().isEmpty())
        return QByteArray();
    return "Basic " + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64();
}
