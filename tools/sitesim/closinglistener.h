#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace sitesim {

// A TCP listener on 127.0.0.1 that reads what a client sends and then closes
// the connection without a byte of answer: a server that hangs up.
class ClosingListener {
public:
    ClosingListener() = default;
    ~ClosingListener();
    ClosingListener(const ClosingListener &) = delete;
    ClosingListener &operator=(const ClosingListener &) = delete;

    bool start();
    void stop();
    quint16 port() const { return m_port; }

private:
    void run();

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace sitesim
