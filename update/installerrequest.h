#pragma once

#include <QNetworkRequest>
#include <QUrl>

class QNetworkReply;
class QObject;

// The request of an installer download and of its signature: always from the
// network, redirects only to equally safe addresses, the site's TLS trust for
// https and the configured inactivity time-out.
QNetworkRequest installerRequest(const QUrl &address);

// Ends a running transfer without a word to receiver: its signals no longer
// reach it, and the reply is aborted, deleted later and forgotten.
void abandonReply(QNetworkReply *&reply, QObject *receiver);
