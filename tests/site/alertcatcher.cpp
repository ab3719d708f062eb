/*
 * Answers modal alert dialogs while a test runs: a timer looks for one every 10 ms, keeps its text
 * and clicks its positive button.
 */
#include "tests/site/alertcatcher.h"

#include "shell/customalertdialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

AlertCatcher::AlertCatcher()
{
    connect(&m_poll, &QTimer::timeout, this, &AlertCatcher::acknowledge);
    m_poll.start(10);
}

void AlertCatcher::acknowledge()
{
    auto *dialog = qobject_cast<CustomAlertDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    // The text is read before the click, which may close the dialog.
    m_texts.append(dialog->findChild<QLabel *>(QStringLiteral("alertLabel"))->text());
    dialog->findChild<QPushButton *>(QStringLiteral("positiveButton"))->click();
}
