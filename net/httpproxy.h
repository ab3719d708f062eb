#pragma once

#include <QByteArray>
#include <QNetworkProxy>

class QUrl;

// The proxy an exchange with a URL goes through: the application's proxy
// factory's first answer for the URL (the system's proxy for its scheme once
// a program uses the system's configuration: http_proxy, https_proxy here),
// but none for this machine's own addresses and none for a host that
// no_proxy names. An HTTP proxy carries http:// requests as ordinary proxied
// requests and https:// ones through a CONNECT tunnel.
class HttpProxy {
public:
    static QNetworkProxy forUrl(const QUrl &url);
    // Whether no_proxy ("host, .domain, 10.0.0.1, *"; a name matches itself
    // and every name below it) keeps the host from any proxy.
    static bool bypassed(const QString &host, const QByteArray &noProxy);
    static bool isHttp(const QNetworkProxy &proxy);
    // "Basic …" of the credentials in the proxy's address; "" without any.
    static QByteArray authorization(const QNetworkProxy &proxy);
};
