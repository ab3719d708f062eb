#include "tests/common/alertcatcher.h"

#include "frame/customalertdialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

AlertCatcher::AlertCatcher()
{
    connect(&m_poll, &QTimer::timeout, this, &AlertCatcher::acknowledge);
    m_poll.start(10);
}

void AlertCatcher::acknowledge()
{
    auto *dialog = qobject_cast<CustomAlertDialog *>(QApplication::activeModalWidget());
    // Acknowledging a window that is not on the screen yet upsets the X server.
    if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
        return;
    m_texts.append(dialog->findChild<QLabel *>(QStringLiteral("alertLabel"))->text());
    dialog->findChild<QPushButton *>(QStringLiteral("positiveButton"))->click();
}
