#pragma once

class QNetworkRequest;

// What every exchange with the site's hosts carries: the configured inactivity
// time-out, so a silent server cannot hold the program for ever, and for https
// the system's trust plus the CA certificate that the configuration may name.
void applySiteTransport(QNetworkRequest &request);
