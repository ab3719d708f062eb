#pragma once

#include <QStringList>

class QNetworkAccessManager;
class QUrl;
class QUrlQuery;

// The actions of paxendoupload:// URLs. Everything is reported as log lines;
// the "userpw" value of a query is a credential and is logged only masked.
// What went wrong for the seller also comes back as a Korean text, which the
// program shows (or prints without a display): empty when all went well.

// Logs the URL and carries out the action its host names ("resume" in any
// letter case); other actions are logged as unsupported.
QString handleUrl(const QUrl &url);

// Hands the upload entries of the content "item" to a fresh upload engine,
// for the user "user" with the key "userpw".
QString resumeUpload(const QUrlQuery &query);

// The upload entries the site lists for a content, in its order; empty when
// the request fails or the answer is no list. failure, when given, says
// which of the two it was.
QStringList fetchResumeItems(
    QNetworkAccessManager *manager, const QString &item, QString *failure = nullptr);
