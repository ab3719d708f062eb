#pragma once

#include <QTimer>
#include <QWidget>

// The small window that tells the seller the start waits for the site's
// version document: the installer dialog's white card with "확인 중" and the
// busy animation. It shows itself only when the wait passes half a second,
// so a quick answer shows nothing. It carries the title given (the main
// window's), so that a second start of the program finds and raises it.
class UpdateCheckWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int showDelayMs = 500;

    explicit UpdateCheckWindow(const QString &windowTitle, QWidget *parent = nullptr);

private:
    QTimer m_delay;
};
