#include "site/tcplowdelay.h"

#include <cstdlib>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// The descriptors are listed from /proc; whatever is not a TCP socket (files,
// pipes, local sockets) refuses SO_PROTOCOL or names another protocol.
void enableTcpLowDelay()
{
    DIR *descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return;
    const int own = ::dirfd(descriptors);
    while (const dirent *entry = ::readdir(descriptors)) {
        char *end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || descriptor == own)
            continue;
        int protocol = 0;
        socklen_t length = sizeof(protocol);
        if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0
            || protocol != IPPROTO_TCP)
            continue;
        const int on = 1;
        ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    ::closedir(descriptors);
}
