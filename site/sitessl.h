#pragma once

#include <QSslConfiguration>

// The TLS configuration of every exchange with the site: the system's trust
// plus the CA certificate that the configuration may name.
QSslConfiguration siteSslConfiguration();
