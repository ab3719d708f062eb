#pragma once

#include "site/clearcookie.h"
#include "site/paxendosite.h"
#include "site/uploadenginehost.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;
struct CONTENT_DATA;

// The operations of one web-hard site: login, content registration, pictures,
// lists, the login cookies and the site's upload engine. Each site has one
// implementation; the virtual operations keep the order in which sites were
// built against them.
class IWWControl {
public:
    // One listed content: index, state code (0 to 3), title, sub category
    // code, download count, expiry.
    using ContentListCallback = PaxendoSite::ContentListCallback;

    IWWControl();
    IWWControl(const IWWControl &) = delete;
    IWWControl &operator=(const IWWControl &) = delete;

    virtual ~IWWControl();
    virtual void reservedOperation1();
    // False, with a message to the user, for sites that cannot bump contents up.
    virtual bool checkBumpUpSupport();
    // Calls the callback for each listed content; true when the list was not empty.
    virtual bool queryContentList(const QString &cate1, const QString &search, int limit,
        const ContentListCallback &callback);
    virtual bool bumpUpContent(const QString &idx, QString &message);
    // Creates the site's upload engine once; later calls answer true at once.
    virtual bool initUploadEngine() = 0;
    virtual bool login(
        const QString &userid, const QString &password, QString &nickname, QString &message)
        = 0;
    virtual bool registerContent(QSharedPointer<CONTENT_DATA> content) = 0;
    virtual QString siteName() const = 0;
    // The site's main web address (http, no path).
    virtual QString siteUrl() const = 0;
    // Uploads a picture for a description; an img tag for it, or "".
    virtual QString uploadImage(const QString &path) = 0;
    // Appends the upload list entry of one file of the content being registered.
    virtual void addUploadFile(const QString &basePath, const QFileInfo &fileInfo) = 0;
    virtual void clearCookies();
    virtual void reservedOperation2(const QVariant &first, const QVariant &second);
    // Copies the login cookies into the embedded browser's default profile.
    virtual void syncCookiesToWebView();
    virtual void fillMainCategoryCombo(QComboBox *combo);
    virtual void fillSubCategoryCombo(QComboBox *combo, const QString &mainCategory);

    // Creates the upload engine of the class id unless it exists already.
    bool setUploadControl(const QString &clsid);
    bool isEngineReady() const { return engineReady; }
    // How long syncCookiesToWebView waits for the browser's cookie store to
    // confirm one cookie (5000 ms): a store that never confirms must not hold
    // the login for ever.
    int cookieConfirmationMs() const { return m_cookieConfirmationMs; }
    void setCookieConfirmationMs(int ms) { m_cookieConfirmationMs = ms; }

    QNetworkAccessManager *networkManager() { return &m_networkManager; }
    ClearCookie *cookieJar() { return &m_cookieJar; }
    UploadEngineHost *uploadWidget() { return &m_engineHost; }

private:
    QNetworkAccessManager m_networkManager;
    ClearCookie m_cookieJar;
    UploadEngineHost m_engineHost;
    bool engineReady = false;
    int m_cookieConfirmationMs = 5000;
};

Q_DECLARE_INTERFACE(IWWControl, "wwUpload.IWWControl")
