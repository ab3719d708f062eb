/*
 * Accepts loopback connections one at a time on a background thread, drains what the client sends
 * and closes the socket unanswered. start() opens the socket and launches the thread; stop(),
 * which the destructor also calls, raises an atomic flag and joins it.
 */
#include "tools/sitesim/closinglistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sitesim {

ClosingListener::~ClosingListener()
{
    stop();
}

bool ClosingListener::start()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
        return false;
    // Zeroed, so the port asked for is 0 and the system picks a free one; getsockname() then
    // writes the chosen port back here.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_socket, 16) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(m_socket);
        // Lets stop() return early rather than join a thread that never began.
        m_socket = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ClosingListener::stop()
{
    if (m_socket < 0)
        return;
    m_stopping = true;
    // Joined before the socket is closed, since run() still polls it.
    m_thread.join();
    ::close(m_socket);
    m_socket = -1;
}

void ClosingListener::run()
{
    while (!m_stopping) {
        pollfd listening { m_socket, POLLIN, 0 };
        // The 50 ms timeout bounds how long a raised m_stopping goes unnoticed while no client
        // connects.
        if (::poll(&listening, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0)
            continue;
        // Take the request (or whatever arrives within a moment), then hang up.
        pollfd incoming { client, POLLIN, 0 };
        char buffer[4096];
        while (::poll(&incoming, 1, 100) > 0 && ::recv(client, buffer, sizeof(buffer), 0) > 0) { }
        ::close(client);
    }
}

} // namespace sitesim
