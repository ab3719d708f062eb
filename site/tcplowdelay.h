#pragma once

// Turns Nagle's algorithm off (TCP_NODELAY) on the process's TCP connections.
// Qt's HTTP layer writes a request's headers and its body separately and
// offers no socket option for its connections; with Nagle's algorithm the body
// then waits for the server's delayed acknowledgement of the headers (about
// 40 ms on every form exchange). Called before each site request, it reaches
// the connection that the request reuses; a new connection is reached from
// the next request on.
void enableTcpLowDelay();
