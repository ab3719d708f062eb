/*
 * Sends clicked links to the system browser and turns a pop-up into a signal carrying its first
 * address.
 */
#include "shell/mywebenginepage.h"

#include <QDesktopServices>

MyWebenginePage::MyWebenginePage(QObject *parent)
    : QWebEnginePage(parent)
{
}

QWebEnginePage *MyWebenginePage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    // The engine loads the requested address into this page, which lives only
    // until that address is known.
    auto *popup = new QWebEnginePage(profile());
    connect(popup, &QWebEnginePage::urlChanged, this,
        [this, popup](const QUrl &url) { onPopupUrlChanged(popup, url); });
    m_popup = popup;
    return popup;
}

bool MyWebenginePage::acceptNavigationRequest(
    const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked)
        QDesktopServices::openUrl(url);
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

// Cut first, so a further address change is not reported; deleteLater() because the pop-up is
// still emitting. A newer pop-up may already be in m_popup, hence the comparison.
void MyWebenginePage::onPopupUrlChanged(QWebEnginePage *popup, const QUrl &url)
{
    disconnect(popup, nullptr, this, nullptr);
    popup->deleteLater();
    if (m_popup == popup)
        m_popup = nullptr;
    emit newPageUrlChanged(url);
}
