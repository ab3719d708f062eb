#pragma once

#include <QObject>
#include <QStringList>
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
    // The last notification, title and text; empty before the first one.
    QString lastMessage() const { return m_messages.isEmpty() ? QString() : m_messages.last(); }
    // The recent notifications, oldest first (a few, not all of a long run).
    QStringList messages() const { return m_messages; }
    // A notification of something the seller must know, as a warning.
    void announce(const QString &title, const QString &text);

private:
    void onJobFinished(qint64 job, int done, int failed);
    void remember(const QString &title, const QString &text);

    QSystemTrayIcon m_icon;
    QStringList m_messages;
};
