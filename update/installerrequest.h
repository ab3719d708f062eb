#pragma once

#include "net/httptransport.h"

#include <QString>

class HttpRequest;
class QUrl;

// How an installer download and the fetch of its signature use the network:
// the site's TLS trust for https (the system's authorities and the
// configuration's extra CA) and its inactivity time-out, no deadline for the
// whole transfer (a large installer on a slow line takes what it takes), and
// at most maxAnswerBytes of answer, refused while it arrives.
HttpTransport installerTransport(qint64 maxAnswerBytes);

// Sends the GET of address on the request: asked of the server itself, never
// of a cache on the way, under the installer's user agent, following
// redirects to addresses no less safe (a mirror; never from https to http).
void startInstallerRequest(HttpRequest &request, const QUrl &address);

// Whether a finished request brought its whole answer with a success status.
bool installerReceived(const HttpRequest &request);

// Logs why a finished request brought nothing usable (what, in Korean, and the
// address without its query).
void logInstallerFailure(const HttpRequest &request, const QString &what);
