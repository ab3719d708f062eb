#pragma once

#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QSystemTrayIcon>

class UploadProgressWindow;
class UploadScheduler;

// The agent's tray icon: its tool tip shows the total of the window, a click
// shows the window, and its menu shows the window, pauses or resumes all
// files, or ends the agent. The end of a job, a rebuilt queue, and sending
// stopped for a queue that takes no write (and its end) are announced
// through the desktop's notification service, or as the tray's balloon
// where there is none. Where no tray exists the window is reached by
// starting the agent again.
class AgentTray : public QObject {
    Q_OBJECT

public:
    AgentTray(UploadScheduler *scheduler, UploadProgressWindow *window, QObject *parent = nullptr);

    QString toolTip() const { return m_icon.toolTip(); }
    QIcon icon() const { return m_icon.icon(); }
    // The last notification, title and text; empty before the first one.
    QString lastMessage() const { return m_messages.isEmpty() ? QString() : m_messages.last(); }
    // The recent notifications, oldest first (a few, not all of a long run).
    QStringList messages() const { return m_messages; }
    // Where the last one went: "desktop" (the notification service) or
    // "tray"; "" before the first.
    QString lastChannel() const { return m_lastChannel; }
    // A notification of something the seller must know, as a warning.
    void announce(const QString &title, const QString &text);

private:
    void buildMenu(UploadScheduler *scheduler, UploadProgressWindow *window);
    void onJobFinished(qint64 job, int done, int failed);
    void notify(const QString &title, const QString &text, bool urgent);
    void remember(const QString &title, const QString &text);

    QSystemTrayIcon m_icon;
    QMenu m_menu;
    QStringList m_messages;
    QString m_lastChannel;
};
