#pragma once

class QSslConfiguration;
struct HttpTransport;

// What every exchange with the site's hosts carries: the configured inactivity
// time-out, so a silent server cannot hold the program for ever, the
// exchange's deadline, the bound on an answer's size, and for https the
// system's trust plus the CA certificate that the configuration may name.
HttpTransport siteTransport();
// The system's trust plus the configured CA certificate.
QSslConfiguration siteTlsConfiguration();
