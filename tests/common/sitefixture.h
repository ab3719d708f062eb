#pragma once

#include "tools/sitesim/sitesim.h"

#include <QTemporaryDir>

// One sitesim on ephemeral ports with the site's endpoints, and a temporary
// site.conf that points every host role at it (with its test CA). While the
// fixture lives, the process reads that file as its configuration.
class SiteFixture {
public:
    // Extra lines are appended to site.conf (for example "[network]\ntimeout_ms=500\n").
    explicit SiteFixture(const QByteArray &extraConf = QByteArray());
    ~SiteFixture();

    bool isReady() const { return m_ready; }
    sitesim::Server &server() { return m_server; }
    QString confPath() const;
    // Writes site.conf again with other extra lines and reloads the configuration.
    bool rewriteConf(const QByteArray &extraConf);
    // As built: the site's endpoints with a fresh state (no session, no
    // registered content), no scripted answer, no recorded request, and the
    // configuration with the constructor's extra lines. For a fixture built
    // once per test case and reset between its functions.
    bool reset();

private:
    QTemporaryDir m_dir;
    sitesim::Server m_server;
    QByteArray m_extraConf;
    QByteArray m_previousConf;
    bool m_ready = false;
};
