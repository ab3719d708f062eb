/*
 * Adapts the control interface to the Paxendo site: login, images, bump-ups and queries pass
 * straight to m_site, while the category combos are filled by CategoryCombo. Registering an entry
 * empties uploadList, hands it to m_site with the content and turns the message that comes back
 * into an alert. addUploadFile appends to the same list, so what it added before a registration
 * starts is dropped.
 */
#include "site/wwpaxendocontrol.h"

#include "data/contentdata.h"
#include "data/siteconfig.h"
#include "frame/widgetutilities.h"
#include "site/categorycombo.h"
#include "site/filefingerprint.h"
#include "site/uploadenginehost.h"

// Set by a call during static initialisation, so static initialisers in other source files cannot
// rely on it.
const QString wwPaxendoControl::uploadEngineClassId = paxendoUploadEngineClassId();

wwPaxendoControl::wwPaxendoControl(QObject *parent)
    : QObject(parent)
    , m_site(networkManager(), uploadWidget())
{
}

wwPaxendoControl::~wwPaxendoControl() = default;

bool wwPaxendoControl::checkBumpUpSupport()
{
    return true;
}

bool wwPaxendoControl::initUploadEngine()
{
    return setUploadControl(uploadEngineClassId);
}

QString wwPaxendoControl::siteName() const
{
    // The category combos are filled by this name too, and the factory compares with the same
    // spelling.
    return QStringLiteral("Paxendo");
}

void wwPaxendoControl::fillMainCategoryCombo(QComboBox *combo)
{
    CategoryCombo::fillMain(combo, siteName());
}

void wwPaxendoControl::fillSubCategoryCombo(QComboBox *combo, const QString &mainCategory)
{
    CategoryCombo::fillSub(combo, siteName(), mainCategory);
}

QString wwPaxendoControl::siteUrl() const
{
    return SiteConfig::current().base(SiteConfig::Host::WebPage);
}

bool wwPaxendoControl::login(
    const QString &userid, const QString &password, QString &nickname, QString &message)
{
    return m_site.login(userid, password, nickname, message);
}

// The site's refusal is shown to the user; the rest of the work is the site's.
bool wwPaxendoControl::registerContent(QSharedPointer<CONTENT_DATA> content)
{
    // Cleared before the null check, so even a call that fails here leaves no entries of an
    // earlier content behind.
    uploadList.clear();
    if (!content)
        return false;
    QString message;
    const bool registered = m_site.registerContent(*content, uploadList, message);
    // The entry is on the site either way; the seller learns that its files
    // wait, and for which entry.
    if (registered && !message.isEmpty())
        message = QStringLiteral("「%1」 컨텐츠는 등록되었습니다. ").arg(content->title) + message;
    // A refusal without a text raises no alert; the caller then learns of it from the result
    // alone.
    if (!message.isEmpty())
        showAlert(message);
    return registered;
}

void wwPaxendoControl::addUploadFile(const QString &basePath, const QFileInfo &fileInfo)
{
    uploadList.append(
        PaxendoSite::uploadEntry(basePath, fileInfo, fileFingerprint(fileInfo.absoluteFilePath())));
}

bool wwPaxendoControl::checkItemBold()
{
    return m_site.checkItemBold();
}

bool wwPaxendoControl::checkItemColor()
{
    return m_site.checkItemColor();
}

QString wwPaxendoControl::uploadImage(const QString &path)
{
    return m_site.uploadImage(path);
}

bool wwPaxendoControl::queryContentList(
    const QString &cate1, const QString &search, int limit, const ContentListCallback &callback)
{
    return m_site.queryContentList(cate1, search, limit, callback);
}

bool wwPaxendoControl::bumpUpContent(const QString &idx, QString &message)
{
    return m_site.bumpUpContent(idx, message);
}
