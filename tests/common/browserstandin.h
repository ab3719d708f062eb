#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the system browser: registered with
// QDesktopServices::setUrlHandler, it keeps the addresses the program opens.
class BrowserStandIn : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};
