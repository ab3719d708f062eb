#pragma once

class QNetworkRequest;
class QSslConfiguration;
struct HttpTransport;

// What every exchange with the site's hosts carries: the configured inactivity
// time-out, so a silent server cannot hold the program for ever, and for https
// the system's trust plus the CA certificate that the configuration may name.
void applySiteTransport(QNetworkRequest &request);

// The same for an HttpRequest, with the exchange's deadline and the bound on
// an answer's size.
HttpTransport siteTransport();
// The system's trust plus the configured CA certificate.
QSslConfiguration siteTlsConfiguration();
