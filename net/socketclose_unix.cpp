/*
 * Closes with POSIX close(), whose 0 for success becomes true.
 */
#include "net/socketclose.h"

#include <unistd.h>

bool closeSocket(qintptr socket)
{
    return ::close(int(socket)) == 0;
}
