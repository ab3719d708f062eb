#include "shell/mainwindow.h"

#include "compose/defaultsetupview.h"
#include "compose/uploadview.h"
#include "frame/customalertdialog.h"
#include "frame/deferredwidget.h"
#include "frame/framelesswindowsmanager.h"
#include "frame/utilities.h"
#include "frame/widgetutilities.h"
#include "resources/paxendoresources.h"
#include "shell/mainwindowform.h"
#include "shell/seenheader.h"
#include "shell/sidemenu.h"
#include "shell/siteloginwidget.h"
#include "shell/slidingstackedwidget.h"
#include "shell/titlebarform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

namespace {

// The frameless set-up is made once per process, at the first show.
bool framelessDone = false;

const QSize statedMinimumSize(1600, 937);

constexpr int uploadViewPage = 0;
constexpr int defaultSetupViewPage = 1;

} // namespace

const QString mainwindow::windowTitleText = QStringLiteral("Paxendo Razev Uploader");

mainwindow::mainwindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , ui(std::make_unique<MainWindowForm>())
    , m_titleBar(std::make_unique<TitleBarForm>())
{
    initPaxendoResources();
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    createWinId();
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icon/project.ico")));
    createWorkViews();
    // After the pages: the focus goes round in the order widgets were made,
    // and at the start the login page's id field, not a window button, takes it.
    setupTitleBar();
    setWindowTitle(windowTitleText);
    m_titleBar->titleLabel->setText(windowTitleText);
    setupAnimations();
    ui->seenHeader->setPageTitle(ui->stackBody->currentIndex());
    ui->sideMenu->onViwPageMoved(ui->stackBody->currentIndex());
    connectTitleBar();
    connectViews();
    followFocus();
    raise();
    activateWindow();
}

mainwindow::~mainwindow()
{
    disconnect(m_focusFollower);
}

// On a screen smaller than the pages the area scrolls to the control that
// takes the focus, whole, however it got it: at the start the login page's id
// field, which a narrow window left half outside (Tab alone scrolled).
void mainwindow::followFocus()
{
    m_focusFollower
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
              QWidget *page = ui->pageScroller->widget();
              if (!now || !page->isAncestorOf(now))
                  return;
              const QRect place(now->mapTo(page, QPoint()), now->size());
              ui->pageScroller->ensureVisible(place.center().x(), place.center().y(),
                  place.width() / 2 + 1, place.height() / 2 + 1);
          });
}

void mainwindow::setupTitleBar()
{
    auto *titleBar = new QWidget(this);
    m_titleBar->setupUi(titleBar);
    m_titleBar->iconButton->setIcon(windowIcon());
    setMenuWidget(titleBar);
}

void mainwindow::createWorkViews()
{
    m_uploadView = new UploadView();
    ui->stackBody->insertWidget(uploadViewPage, m_uploadView);
    m_defaultSetupView = new DefaultSetupView();
    ui->stackBody->insertWidget(defaultSetupViewPage, m_defaultSetupView);
    ui->stackBody->setCurrentIndex(uploadViewPage);
}

void mainwindow::setupAnimations()
{
    ui->mainViewPager->setAnimation(QEasingCurve::OutQuart);
    ui->mainViewPager->setSpeed(650);
    ui->stackBody->setVerticalMode(true);
    ui->stackBody->setAnimation(QEasingCurve::Linear);
    ui->stackBody->setSpeed(200);
}

void mainwindow::connectTitleBar()
{
    connect(this, &QWidget::windowIconChanged, m_titleBar->iconButton, &QPushButton::setIcon);
    connect(m_titleBar->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_titleBar->minimizeButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_titleBar->maximizeButton, &QPushButton::clicked, this, [this] {
        if (isMaximized() || isFullScreen())
            showNormal();
        else
            showMaximized();
    });
    connect(this, &mainwindow::windowStateChanged, this, &mainwindow::onWindowStateChanged);
}

void mainwindow::connectViews()
{
    connect(ui->loginWindow, &SiteLoginWidget::onLoginResult, this, [this](const QString &userid) {
        ui->seenHeader->setUserId(userid);
        ui->mainViewPager->slideInIdx(1);
    });
    connect(ui->seenHeader, &SeenHeader::fireLogout, this,
        [this] { ui->mainViewPager->slideInIdx(0); });
    connect(ui->sideMenu, &SideMenu::fireViwPageMoveAction, this, [this](int pageIndex) {
        ui->stackBody->slideInIdx(pageIndex, SlidingStackedWidget::MoveDown);
    });
    connect(ui->stackBody, &SlidingStackedWidget::animationFinished, this,
        &mainwindow::onWorkViewShown);
}

void mainwindow::onWorkViewShown()
{
    const int index = ui->stackBody->currentIndex();
    ui->seenHeader->setPageTitle(index);
    ui->sideMenu->onViwPageMoved(index);
    // The default set-up view reloads part of its form when told it is shown.
    if (index == defaultSetupViewPage)
        emit m_defaultSetupView->fireVisible();
}

// Right after the login page is painted: the login's cookie hand-over needs
// a live web profile, which only a page makes, and the slide to the work page
// finds these two pages loaded. The set-up view's editors wait for its first
// show.
void mainwindow::prepareWorkPage()
{
    for (QWidget *part : { m_uploadView, static_cast<QWidget *>(ui->sideMenu) }) {
        for (DeferredWidget *slot : part->findChildren<DeferredWidget *>())
            slot->build();
    }
}

void mainwindow::onWindowStateChanged()
{
    const bool maximized = isMaximized();
    const QString name = maximized ? QStringLiteral("이전 크기로 복원") : QStringLiteral("최대화");
    m_titleBar->maximizeButton->setChecked(maximized);
    m_titleBar->maximizeButton->setToolTip(name);
    m_titleBar->maximizeButton->setAccessibleName(name);
}

void mainwindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (framelessDone)
        return;
    registerFrameless();
    centerWindow();
}

void mainwindow::registerFrameless()
{
    QWindow *window = windowHandle();
    if (!window)
        return;
    FramelessWindowsManager::addWindow(window);
    for (QPushButton *button : { m_titleBar->iconButton, m_titleBar->minimizeButton,
             m_titleBar->maximizeButton, m_titleBar->closeButton })
        FramelessWindowsManager::setHitTestVisible(window, button, true);
    setBorderMargins(qRound(borderThickness()));
    framelessDone = true;
}

// The window opens inside the available area of its screen, centred on it:
// never larger than that area, and with a least size of 1600 x 937 only
// where the area holds it (on a smaller screen the pages scroll). A window
// with a parent widget is centred on the parent.
void mainwindow::centerWindow()
{
    if (QWidget *parent = parentWidget()) {
        QRect frame = geometry();
        frame.moveCenter(parent->geometry().center());
        move(frame.topLeft());
        return;
    }
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    setMinimumSize(statedMinimumSize.boundedTo(available.size()));
    resize(size().boundedTo(available.size()));
    move(available.topLeft()
        + QPoint((available.width() - width()) / 2, (available.height() - height()) / 2));
}

void mainwindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized() || isFullScreen())
            setBorderMargins(0);
        else if (!isMinimized())
            setBorderMargins(qRound(borderThickness()));
        emit windowStateChanged();
        update();
    } else if (event->type() == QEvent::ActivationChange) {
        update();
    }
}

qreal mainwindow::borderThickness() const
{
    return Utilities::getWindowVisibleFrameBorderThickness(winId()) / devicePixelRatioF();
}

void mainwindow::setBorderMargins(int margin)
{
    setContentsMargins(margin, margin, margin, margin);
}

void mainwindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (!m_workPagePrepared) {
        m_workPagePrepared = true;
        QTimer::singleShot(0, this, &mainwindow::prepareWorkPage);
    }
    if (windowState() != Qt::WindowNoState || Utilities::isWin11OrGreater())
        return;
    paintWindowBorder(this, borderThickness(), Qt::black);
}

void mainwindow::closeEvent(QCloseEvent *event)
{
    CustomAlertDialog dialog;
    dialog.setAlertText(QStringLiteral("프로그램을 종료하시겠습니까?"));
    dialog.setPositiveButtonText(QStringLiteral("종료"));
    dialog.setNegativeButtonText(QStringLiteral("취소"));
    dialog.adjustSize();
    dialog.setFixedSize(dialog.size());
    if (dialog.exec() == 1)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}
