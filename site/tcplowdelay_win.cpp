#include "site/tcplowdelay.h"

// Windows gives a process no list of its own sockets to walk; the requests
// keep the system's default there.
void enableTcpLowDelay() { }
