#pragma once

class QHBoxLayout;
class QMainWindow;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class SeenHeader;
class SideMenu;
class SiteLoginWidget;
class SlidingStackedWidget;

// The widgets of the main window below its title bar: the login page and the
// work page in mainViewPager, and on the work page the side menu, the header
// and stackBody, the container of the work views.
struct MainWindowForm {
    // Builds the widgets on the window; stackBody is left without pages.
    void setupUi(QMainWindow *window);

    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    // Holds mainViewPager: on a screen smaller than the pages, they scroll
    // instead of being cut off; on a larger one it shows no scroll bar.
    QScrollArea *pageScroller = nullptr;
    SlidingStackedWidget *mainViewPager = nullptr;
    SiteLoginWidget *loginWindow = nullptr;
    QWidget *workWindow = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    SideMenu *sideMenu = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    SeenHeader *seenHeader = nullptr;
    SlidingStackedWidget *stackBody = nullptr;

private:
    void setupWorkWindow();
};
