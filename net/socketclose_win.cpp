/*
 * Closes with Winsock's closesocket(), since a SOCKET is no file descriptor.
 */
#include "net/socketclose.h"

#include <winsock2.h>

bool closeSocket(qintptr socket)
{
    return ::closesocket(SOCKET(socket)) == 0;
}
