#pragma once

#include <QtGlobal>

// Closes a socket of the system's (a descriptor here, a SOCKET on Windows);
// false when the system refused.
bool closeSocket(qintptr socket);
