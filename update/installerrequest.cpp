#include "update/installerrequest.h"

#include "net/httprequest.h"
#include "site/sitessl.h"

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
