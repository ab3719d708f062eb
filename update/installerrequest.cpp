/*
 * Derives one network policy from the site's transport for both the installer and its signature.
 * The caller builds its request with that transport, starts it here and, once the request has
 * finished, asks whether the answer is usable and logs the reason if not.
 */
#include "update/installerrequest.h"

#include "net/httprequest.h"
#include "site/sitessl.h"
#include "update/updatelog.h"

HttpTransport installerTransport(qint64 maxAnswerBytes)
{
    HttpTransport transport = siteTransport();
    transport.deadlineMs = 0;
    transport.maxAnswerBytes = maxAnswerBytes;
    return transport;
}

void startInstallerRequest(HttpRequest &request, const QUrl &address)
{
    const HttpHeaders headers {
        { "Cache-Control", "no-cache" },
        { "Pragma", "no-cache" },
        { "User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) PaxendoRazevUploader" },
    };
    request.setRedirectsFollowed(true);
    request.start("GET", address, headers);
}

bool installerReceived(const HttpRequest &request)
{
    // Integer division keeps the hundreds: 204 gives 2 and passes, 404 gives 4 and fails.
    return request.error() == HttpRequest::Error::None && request.status() / 100 == 2;
}

void logInstallerFailure(const HttpRequest &request, const QString &what)
{
    const QString why = request.error() == HttpRequest::Error::None
        ? QStringLiteral("HTTP %1").arg(request.status())
        : request.errorString();
    qCWarning(lcUpdate).noquote() << QStringLiteral("%1 받지 못했습니다 (%2):").arg(what, why)
                                  << request.url().toDisplayString(QUrl::RemoveQuery);
}
