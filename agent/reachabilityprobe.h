#pragma once

#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// Notices the network coming back. Files that a lost connection
// interrupted wait out their retry step, which grows to a minute; armed
// after such a failure, the probe opens a TCP connection to the upload host
// every few seconds and announces the first success that follows a failed
// attempt. A host that answers from the start (the failure was the server's
// own) is no news: the probe stops without a word, and the files keep their
// schedule.
class ReachabilityProbe : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = 2000;

    explicit ReachabilityProbe(int intervalMs = defaultIntervalMs, QObject *parent = nullptr);

    // Starts watching the host of the address; a second call while watching
    // changes nothing.
    void watch(const QUrl &url);
    void stop();
    bool isWatching() const { return m_watching; }

signals:
    void reachable();

private:
    void attempt();
    void onConnected();
    void onFailed();

    int m_intervalMs;
    QUrl m_url;
    QTcpSocket m_socket;
    QTimer m_next;
    QTimer m_giveUp;
    bool m_watching = false;
    bool m_wasDown = false;
};
