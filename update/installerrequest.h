#pragma once

#include "net/httptransport.h"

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
