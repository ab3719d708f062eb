#pragma once

#include <QByteArray>

// How a request may use the network: its bounds and, for https, whom it
// trusts besides the system's certificate authorities.
struct HttpTransport {
    // What an answer's body may hold when the transport names no bound.
    static constexpr qint64 defaultAnswerBound = 1024 * 1024 * 1024;

    int inactivityMs = 60000; // no byte in either direction for this long fails
    int deadlineMs = 0; // the whole exchange; 0: none
    qint64 maxAnswerBytes = 0; // the answer's body; 0: defaultAnswerBound
    // PEM certificates of authorities trusted beside the system's (site.conf's
    // ca_certificate); "" for the system's alone.
    QByteArray extraCaPem;
    // false: a connection of its own, closed after the exchange.
    bool keepConnection = true;
};
