#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

// The page of a small embedded site page (the side menu's banner): clicked
// links also go to the system browser, and a pop-up window never shows; its
// first address is reported by newPageUrlChanged() instead.
class MyWebenginePage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit MyWebenginePage(QObject *parent = nullptr);

signals:
    void newPageUrlChanged(QUrl url);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void onPopupUrlChanged(QWebEnginePage *popup, const QUrl &url);

    QPointer<QWebEnginePage> m_popup;
};
