#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

class QJsonObject;
class QNetworkAccessManager;
class QUrlQuery;
class UploadEngineHost;
struct CONTENT_DATA;

// The exchanges with the Paxendo site, without any window: login, the
// registration of a content entry with its upload list, the title item
// checks, pictures, the content list and bump-ups. It sends through the
// manager (and so with its cookies) and hands registered entries to the engine
// host; both belong to the caller. What the user is told is the caller's.
class PaxendoSite {
public:
    // One listed content: index, state code (0 to 3), title, sub category
    // code, download count, expiry.
    using ContentListCallback = std::function<void(const QString &idx, int stateCode,
        const QString &title, const QString &codeCate2, int dCnt, int expireDate)>;

    PaxendoSite(QNetworkAccessManager *manager, UploadEngineHost *engine);

    // The id may end in "@" and a partner site's letter (kim@j). An unknown
    // site code fails at once, without a request.
    bool login(const QString &userid, const QString &password, QString &nickname, QString &message);
    // Checks the title items, posts the entry with the upload list of its files
    // (filled into uploadList) and, when the site accepts it, hands the site's
    // file indexes and key to the upload engine. False when the site refused
    // it or did not answer: message then says why (the site's text, or the
    // network failure). True: message holds what the engine said when it
    // could not hand the files on at once, empty when it could.
    bool registerContent(CONTENT_DATA &content, QStringList &uploadList, QString &message);
    // May the logged-in user decorate titles (bold, colour)?
    bool checkItemBold();
    bool checkItemColor();
    // Uploads a picture for a description; an img tag for it, or "". The
    // answer is read as HTML, which needs a GUI application object.
    QString uploadImage(const QString &path);
    // Calls the callback for each listed content; true when the list was not empty.
    bool queryContentList(const QString &cate1, const QString &search, int limit,
        const ContentListCallback &callback);
    bool bumpUpContent(const QString &idx, QString &message);

    // The upload list entry of one file, "base||size||path||fingerprint" with
    // backslashes; a file without a fingerprint (unreadable) has the size
    // the scan found (0 when none is known).
    static QString uploadEntry(const QString &basePath, const QFileInfo &fileInfo,
        const QString &fingerprint, qint64 scannedSize = 0);

private:
    bool checkItem(const QString &body);
    void addFileFields(QUrlQuery &form, const CONTENT_DATA &content, QStringList &uploadList);
    static QString registrationRefusal(const QJsonObject &answer);
    // The engine's note on the hand-over, empty when all went well.
    QString startUpload(const QJsonObject &answer);

    QNetworkAccessManager *m_manager;
    UploadEngineHost *m_engine;
};
