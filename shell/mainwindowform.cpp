/*
 * Builds the widget tree below the title bar in one pass from setupUi(), which leaves the work
 * page to setupWorkWindow(). The scroll area holds a pager with the login page as page 0 and the
 * work page as page 1, the indexes the main window slides between at login and logout. The work
 * page sets the side menu beside a column of header and stackBody, whose pages the main window
 * inserts afterwards.
 */
#include "shell/mainwindowform.h"

#include "shell/seenheader.h"
#include "shell/sidemenu.h"
#include "shell/siteloginwidget.h"
#include "shell/slidingstackedwidget.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The layout has no parent yet; the addLayout() call that receives it takes ownership.
QVBoxLayout *createColumn(const char *objectName)
{
    auto *column = new QVBoxLayout();
    column->setObjectName(QLatin1String(objectName));
    column->setSpacing(0);
    return column;
}

} // namespace

void MainWindowForm::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1714, 937);
    // A starting value: for a window without a parent, mainwindow::centerWindow() lowers it to the
    // screen's available area where that is smaller.
    window->setMinimumSize(1600, 937);
    window->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setMinimumSize(0, 0);
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    pageScroller = new QScrollArea(centralwidget);
    pageScroller->setObjectName(QStringLiteral("pageScroller"));
    pageScroller->setFrameShape(QFrame::NoFrame);
    // The pager is stretched to fill the viewport but not squeezed below its minimum size; from
    // that point on the area scrolls.
    pageScroller->setWidgetResizable(true);
    // The pages' controls take the focus; the area follows it by scrolling.
    pageScroller->setFocusPolicy(Qt::NoFocus);
    mainViewPager = new SlidingStackedWidget();
    mainViewPager->setObjectName(QStringLiteral("mainViewPager"));
    loginWindow = new SiteLoginWidget();
    loginWindow->setObjectName(QStringLiteral("loginWindow"));
    // The least width is the layout's own (logo, line and fields, wider than
    // 640): a set least width overrode it, and on a narrow screen (683 wide
    // at scale 2) the field column was cut off instead of scrolled to.
    loginWindow->setMinimumHeight(400);
    mainViewPager->addWidget(loginWindow);
    // Has to run before the next line, because it creates workWindow.
    setupWorkWindow();
    mainViewPager->addWidget(workWindow);
    mainViewPager->setCurrentIndex(0);
    pageScroller->setWidget(mainViewPager);
    verticalLayout->addWidget(pageScroller);
    window->setCentralWidget(centralwidget);
}

void MainWindowForm::setupWorkWindow()
{
    workWindow = new QWidget();
    workWindow->setObjectName(QStringLiteral("workWindow"));
    verticalLayout_2 = new QVBoxLayout(workWindow);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    verticalLayout_2->addLayout(horizontalLayout);

    verticalLayout_3 = createColumn("verticalLayout_3");
    sideMenu = new SideMenu(workWindow);
    sideMenu->setObjectName(QStringLiteral("sideMenu"));
    sideMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    sideMenu->setMinimumSize(289, 0);
    sideMenu->setMaximumSize(260, QWIDGETSIZE_MAX);
    sideMenu->setFrameShape(QFrame::StyledPanel);
    sideMenu->setFrameShadow(QFrame::Raised);
    verticalLayout_3->addWidget(sideMenu);
    horizontalLayout->addLayout(verticalLayout_3);

    verticalLayout_5 = createColumn("verticalLayout_5");
    seenHeader = new SeenHeader(workWindow);
    seenHeader->setObjectName(QStringLiteral("seenHeader"));
    seenHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Overrides the height of 148 that SeenHeader gives itself when it is constructed.
    seenHeader->setFixedHeight(56);
    verticalLayout_5->addWidget(seenHeader);
    stackBody = new SlidingStackedWidget(workWindow);
    stackBody->setObjectName(QStringLiteral("stackBody"));
    verticalLayout_5->addWidget(stackBody);
    horizontalLayout->addLayout(verticalLayout_5);
}
