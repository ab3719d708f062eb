#pragma once

#include <QMainWindow>

#include <memory>

class DefaultSetupView;
struct MainWindowForm;
struct TitleBarForm;

// The one top-level window of stowline: a frameless window with its own
// title bar, the login page and the work page. It wires the views together
// (login, logout, side menu, end of a slide) and asks before it closes.
class mainwindow : public QMainWindow {
    Q_OBJECT

public:
    // The window's title; a second start of the program finds the first by it.
    static const QString windowTitleText;

    explicit mainwindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~mainwindow() override;

signals:
    void windowStateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupTitleBar();
    // The pages of stackBody: the upload view (0) and the default set-up view (1).
    void createWorkViews();
    void setupAnimations();
    void connectTitleBar();
    void connectViews();
    void followFocus();
    void onWorkViewShown();
    // Makes the web views of the work page's first view and of the side menu.
    void prepareWorkPage();
    void onWindowStateChanged();
    void registerFrameless();
    qreal borderThickness() const;
    void setBorderMargins(int margin);
    void centerWindow();

    std::unique_ptr<MainWindowForm> ui;
    std::unique_ptr<TitleBarForm> m_titleBar;
    // Cut before the form goes: the widgets' destruction moves the focus.
    QMetaObject::Connection m_focusFollower;
    DefaultSetupView *m_defaultSetupView = nullptr;
    QWidget *m_uploadView = nullptr;
    bool m_workPagePrepared = false;
};
