#pragma once

#include <QStringList>

class QNetworkAccessManager;
class QUrl;
class QUrlQuery;

// The actions of paxendoupload:// URLs. Everything is reported as log lines;
// the "userpw" value of a query is a credential and is logged only masked.

// Logs the URL and carries out the action its host names ("resume" in any
// letter case); other actions are logged as unsupported.
void handleUrl(const QUrl &url);

// Hands the upload entries of the content "item" to a fresh upload engine,
// for the user "user" with the key "userpw".
void resumeUpload(const QUrlQuery &query);

// The upload entries the site lists for a content, in its order; empty when
// the request fails or the answer is no list.
QStringList fetchResumeItems(QNetworkAccessManager *manager, const QString &item);
