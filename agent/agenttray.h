#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class UploadProgressWindow;
class UploadScheduler;

// The agent's tray icon: its tool tip shows the total of the window, a click
// shows the window, and the end of a job or a rebuilt queue is announced as
// a notification.
// Where no tray exists the window alone remains.
class AgentTray : public QObject {
    Q_OBJECT

public:
    AgentTray(UploadScheduler *scheduler, UploadProgressWindow *window, QObject *parent = nullptr);

    QString toolTip() const { return m_icon.toolTip(); }
    // The last notification, title and text; empty before the first job ends.
    QString lastMessage() const { return m_lastMessage; }
    // A notification of something the seller must know, as a warning.
    void announce(const QString &title, const QString &text);

private:
    void onJobFinished(qint64 job, int done, int failed);

    QSystemTrayIcon m_icon;
    QString m_lastMessage;
};
