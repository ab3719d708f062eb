#pragma once

#include <QNetworkRequest>
#include <QUrl>

// The request of an installer download and of its signature: always from the
// network, redirects only to equally safe addresses, the site's TLS trust for
// https and the configured inactivity time-out.
QNetworkRequest installerRequest(const QUrl &address);
