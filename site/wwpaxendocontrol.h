#pragma once

#include "site/iwwcontrol.h"
#include "site/paxendosite.h"

#include <QObject>
#include <QStringList>

// The control of the Paxendo site, the one site with an implementation; the
// partner sites log in through it with a site code after the user id. The
// exchanges themselves are PaxendoSite's (no widgets); the control adds the
// category combos, the cookie hand-over to the web view and the alert that
// shows the site's refusal of an entry.
class wwPaxendoControl : public QObject, public IWWControl {
    Q_OBJECT
    Q_INTERFACES(IWWControl)

public:
    explicit wwPaxendoControl(QObject *parent = nullptr);
    ~wwPaxendoControl() override;

    bool checkBumpUpSupport() override;
    bool queryContentList(const QString &cate1, const QString &search, int limit,
        const ContentListCallback &callback) override;
    bool bumpUpContent(const QString &idx, QString &message) override;
    bool initUploadEngine() override;
    // The id may end in "@" and a partner site's letter (kim@j). An unknown
    // site code fails at once, without a request.
    bool login(const QString &userid, const QString &password, QString &nickname,
        QString &message) override;
    // Checks the title items, posts the entry with the upload list of its
    // files and, when the site accepts it, hands the site's file indexes and
    // key to the upload engine. A refusal is shown to the user.
    bool registerContent(QSharedPointer<CONTENT_DATA> content) override;
    QString siteName() const override;
    QString siteUrl() const override;
    QString uploadImage(const QString &path) override;
    void addUploadFile(const QString &basePath, const QFileInfo &fileInfo) override;
    void fillMainCategoryCombo(QComboBox *combo) override;
    void fillSubCategoryCombo(QComboBox *combo, const QString &mainCategory) override;

    // May the logged-in user decorate titles (bold, colour)?
    bool checkItemBold();
    bool checkItemColor();

    // The engine's class id.
    static const QString uploadEngineClassId;

private:
    // The upload entries of the content being registered.
    QStringList uploadList;
    PaxendoSite m_site;
};
