#pragma once

#include <QFrame>

class DeferredWidget;
class QGridLayout;
class QPushButton;
class QSignalMapper;
class QVBoxLayout;
class QWidget;

// The dark menu column of the work page: the logo, the tab buttons of the
// two work views and the help page, and the site's banner. The button of the
// page on show is disabled, which is also how the sheet marks it.
class SideMenu : public QFrame {
    Q_OBJECT

public:
    // The pages of the work area the menu can ask for.
    enum Page { UploadPage = 0, DefaultSetupPage = 1, HelpPage = 2 };

    explicit SideMenu(QWidget *parent = nullptr);

signals:
    void fireViwPageMoveAction(int pageIndex);

public slots:
    void onSideButtonClicked(int index);
    // Marks the button of the work view now on show.
    void onViwPageMoved(int index);

private:
    void setupForm();
    QPushButton *addTabButton(QVBoxLayout *layout, const char *objectName, const QString &text);
    // The banner: the site's page in a web view, its links opened in the browser.
    QWidget *newBanner(QWidget *parent);
    void setupLogo();
    void connectButtons();

    QWidget *m_logoWidget = nullptr;
    QPushButton *m_uploadDefaultSetupButton = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    DeferredWidget *m_bannerSlot = nullptr;
    QGridLayout *m_logoLayout = nullptr;
    QPushButton *m_logoButton = nullptr;
    QSignalMapper *m_mapper = nullptr;
};
