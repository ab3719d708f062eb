#include "update/installerrequest.h"

#include "site/sitessl.h"

#include <QNetworkReply>

QNetworkRequest installerRequest(const QUrl &address)
{
    QNetworkRequest request(address);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) PaxendoRazevUploader"));
    applySiteTransport(request);
    return request;
}

void abandonReply(QNetworkReply *&reply, QObject *receiver)
{
    if (!reply)
        return;
    reply->disconnect(receiver);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}
