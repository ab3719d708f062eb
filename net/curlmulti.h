#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <curl/curl.h>

#include <functional>

class QSocketNotifier;

// The calling thread's libcurl multi handle, driven by its Qt event loop:
// curl names the sockets it waits on and the time it next wants to run, a
// QSocketNotifier and one single-shot QTimer tell it when either comes. Its
// share handle keeps connections, TLS sessions and name look-ups for every
// request of the thread. A transfer's end is handed to the callback it was
// added with, outside curl's own calls, so the callback may add or remove
// transfers, even run a nested event loop.
class CurlMulti : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(CURLcode)>;

    static constexpr long maxConnectionsPerHost = 4;
    static constexpr int maxIdleHandles = 8;

    // Made on first use in a thread, gone with the thread.
    static CurlMulti &forThisThread();
    ~CurlMulti() override;

    // An easy handle of the thread's: one used before, its options reset (it
    // keeps its buffers), or a new one.
    CURL *takeHandle();
    // Takes back a handle that is no longer added.
    void giveBack(CURL *easy);
    // Runs the transfer; false when curl would not take it.
    bool add(CURL *easy, Done done);
    // Stops a transfer that has not ended yet; after its end it is a no-op.
    void remove(CURL *easy);

private:
    CurlMulti();

    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        bool readWanted = false;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    static int onCloseSocket(void *self, curl_socket_t socket);
    void watch(curl_socket_t socket, int what);
    void readable(curl_socket_t socket);
    void act(curl_socket_t socket, int events);
    void reportDone();

    CURLM *m_multi = nullptr;
    CURLSH *m_share = nullptr;
    QTimer m_timer;
    // Within curl_multi_add_handle, whose time-out of 0 add() serves itself.
    bool m_adding = false;
    QHash<CURL *, Done> m_running;
    QVector<CURL *> m_idle;
    // By socket, from curl's first word on it until curl closes it. curl
    // stops watching a kept connection between two requests and watches it
    // again for the next: its read notifier stays on in between, since
    // turning it off and on again would cost the event loop a wake-up at
    // every request, and goes off only when the idle connection stirs (its
    // server closed it, most likely).
    QHash<curl_socket_t, Watch> m_watches;
};
