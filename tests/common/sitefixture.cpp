/*
 * Runs a simulated site and makes the process read a temporary site.conf written for it, until
 * destruction puts the earlier setting back.
 */
#include "tests/common/sitefixture.h"

#include "data/siteconfig.h"
#include "tools/sitesim/endpoints.h"

SiteFixture::SiteFixture(const QByteArray &extraConf)
    : m_extraConf(extraConf)
    , m_previousConf(qgetenv("PAXENDO_SITE_CONF"))
{
    sitesim::installEndpoints(m_server);
    // Order matters: the server must have its ports before site.conf can name them.
    m_ready = m_dir.isValid() && m_server.start() && rewriteConf(extraConf);
}

SiteFixture::~SiteFixture()
{
    m_server.stop();
    // Null means the variable was not set before, which differs from set but empty.
    if (m_previousConf.isNull())
        qunsetenv("PAXENDO_SITE_CONF");
    else
        qputenv("PAXENDO_SITE_CONF", m_previousConf);
    SiteConfig::reload();
}

QString SiteFixture::confPath() const
{
    return m_dir.filePath(QStringLiteral("site.conf"));
}

bool SiteFixture::rewriteConf(const QByteArray &extraConf)
{
    if (!sitesim::writeSiteConf(m_server, confPath(), extraConf))
        return false;
    qputenv("PAXENDO_SITE_CONF", confPath().toLocal8Bit());
    SiteConfig::reload();
    return true;
}

bool SiteFixture::reset()
{
    m_server.clearScript();
    m_server.clearRequests();
    sitesim::installEndpoints(m_server);
    return m_ready && rewriteConf(m_extraConf);
}
