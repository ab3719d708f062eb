/*
 * Builds the menu column and turns its clicks into page requests or browser calls. The tab buttons
 * go through one signal mapper to onSideButtonClicked(), which emits the page wanted or opens the
 * help page; the logo has its own connection. The buttons' enabled state changes only when the
 * main window reports the page on show through onViwPageMoved(). The banner's web view is made
 * later, when the main window builds the deferred slot after its first paint.
 */
#include "shell/sidemenu.h"

#include "data/siteconfig.h"
#include "editor/loadfailurenotice.h"
#include "editor/pagewidget.h"
#include "editor/webviewname.h"
#include "frame/deferredwidget.h"
#include "frame/widgetutilities.h"
#include "shell/mywebenginepage.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The fixed vertical policy keeps the gap at this height however tall the column gets; the width
// of 20 is just a hint.
void addFixedSpace(QVBoxLayout *layout, int height)
{
    layout->addItem(new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

// Shared by the slot and the web view inside it, so the column keeps the banner's room before the
// view exists.
const QSize bannerSize(241, 177);

// Asked for at each click, so the address comes from the configuration current at that moment.
QUrl helpPageUrl()
{
    return SiteConfig::current().url(
        SiteConfig::Host::Web, QStringLiteral("/contents/help_upload.html"));
}

} // namespace

SideMenu::SideMenu(QWidget *parent)
    : QFrame(parent)
{
    // Goes first: setupLogo() needs the logo widget and connectButtons() needs the tab buttons
    // made here.
    setupForm();
    setupLogo();
    m_mapper = new QSignalMapper(this);
    connectButtons();
}

void SideMenu::setupForm()
{
    setObjectName(QStringLiteral("SideMenu"));
    resize(285, 885);
    setWindowTitle(QStringLiteral("SideMenu"));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_logoWidget = new QWidget(this);
    m_logoWidget->setObjectName(QStringLiteral("logoWidget"));
    m_logoWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_logoWidget->setFixedHeight(120);
    outer->addWidget(m_logoWidget, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    outer->addLayout(column);

    addFixedSpace(column, 30);
    m_uploadDefaultSetupButton = addTabButton(
        column, "sideTapButtonUploadDefaultSetup", QStringLiteral("컨텐츠 기본 설정"));
    addFixedSpace(column, 14);
    m_uploadButton = addTabButton(column, "sideTapButtonUpload", QStringLiteral("컨텐츠 등록"));
    // The upload view is the page shown at the start, so its button begins disabled.
    m_uploadButton->setEnabled(false);
    m_uploadButton->setCheckable(false);
    addFixedSpace(column, 14);
    m_helpButton = addTabButton(column, "sideTapButtonHelp", QStringLiteral("도움말"));
    // The one expanding item of the column: it takes the spare height and holds the banner at the
    // bottom.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The banner's page is loaded when the work page is first shown, not
    // behind the login page.
    m_bannerSlot = new DeferredWidget([this](QWidget *parent) { return newBanner(parent); }, this);
    m_bannerSlot->setFixedSize(bannerSize);
    column->addWidget(m_bannerSlot, 0, Qt::AlignHCenter);
    addFixedSpace(column, 24);
}

QPushButton *SideMenu::addTabButton(
    QVBoxLayout *layout, const char *objectName, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedHeight(50);
    // Reachable by Tab, so every page can be opened by the keyboard.
    button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(button);
    return button;
}

QWidget *SideMenu::newBanner(QWidget *parent)
{
    auto *banner = new QWebEngineView(parent);
    banner->setObjectName(QStringLiteral("bannerWebview"));
    nameWebView(banner, QStringLiteral("판매자 배너"));
    // Its links stay the mouse's: the keyboard passes by.
    keepPageOutOfTabChain(banner);
    banner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    banner->setFixedSize(bannerSize);
    banner->setUrl(QUrl(QStringLiteral("about:blank")));
    // A child of the view, so it is destroyed along with it.
    auto *page = new MyWebenginePage(banner);
    banner->setPage(page);
    // Attached after setPage() and before load(), so the notice is in place when the first load
    // starts.
    LoadFailureNotice::attach(banner);
    page->load(SiteConfig::current().url(
        SiteConfig::Host::WebPage, QStringLiteral("/contents/seller_banner.html")));
    page->setBackgroundColor(Qt::transparent);
    banner->setContextMenuPolicy(Qt::NoContextMenu);
    // The settings belong to the view's current page; set before setPage() they would change the
    // page being replaced.
    banner->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    banner->setAcceptDrops(false);
    connect(page, &MyWebenginePage::newPageUrlChanged, this,
        [](const QUrl &url) { QDesktopServices::openUrl(url); });
    return banner;
}

void SideMenu::setupLogo()
{
    m_logoLayout = new QGridLayout(m_logoWidget);
    m_logoButton = new QPushButton(QString(), m_logoWidget);
    m_logoButton->setObjectName(QStringLiteral("logoButton"));
    setButtonImage(m_logoButton, QStringLiteral(":/images/logo.png"), true);
    m_logoButton->setAccessibleName(QStringLiteral("Paxendo 홈페이지"));
    m_logoButton->setAccessibleDescription(QStringLiteral("브라우저에서 사이트를 엽니다"));
    m_logoLayout->addWidget(m_logoButton, 0, 0, 1, 1, Qt::AlignCenter);
}

// Each click reaches the mapper's map(), which looks up the sender and emits its number: the
// default set-up button gives 1. The cast picks the overload of map() without an argument. A new
// tab button needs an entry in the table and a case in onSideButtonClicked().
void SideMenu::connectButtons()
{
    connect(m_mapper, &QSignalMapper::mappedInt, this, &SideMenu::onSideButtonClicked);
    const std::pair<QPushButton *, int> mappings[] = {
        { m_uploadButton, UploadPage },
        { m_uploadDefaultSetupButton, DefaultSetupPage },
        { m_helpButton, HelpPage },
    };
    for (const auto &[button, index] : mappings) {
        m_mapper->setMapping(button, index);
        connect(button, &QPushButton::clicked, m_mapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    }
    connect(m_logoButton, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(
            SiteConfig::current().url(SiteConfig::Host::Web, QStringLiteral("/")));
    });
}

// The buttons are left as they are here, since the slide has yet to happen. Help is no page of
// stackBody, so its number 2 never leaves as a page request.
void SideMenu::onSideButtonClicked(int index)
{
    switch (index) {
    case UploadPage:
    case DefaultSetupPage:
        emit fireViwPageMoveAction(index);
        break;
    case HelpPage:
        QDesktopServices::openUrl(helpPageUrl());
        break;
    default:
        break;
    }
}

// With index 1 the upload button is enabled and the default set-up button disabled. Other numbers
// are turned away first, as they would enable both and leave no page marked.
void SideMenu::onViwPageMoved(int index)
{
    if (index != UploadPage && index != DefaultSetupPage)
        return;
    m_uploadButton->setEnabled(index != UploadPage);
    m_uploadDefaultSetupButton->setEnabled(index != DefaultSetupPage);
}
