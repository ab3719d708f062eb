/*
 * Sets the proxy variables for the object's lifetime and has Qt's proxy factory follow them until
 * it is destroyed.
 */
#include "tests/common/proxyenvironment.h"

#include <QNetworkProxyFactory>

ProxyEnvironment::ProxyEnvironment(
    const QByteArray &name, const QByteArray &value, const QByteArray &noProxy)
    : m_name(name)
{
    qputenv(name.constData(), value);
    // An empty noProxy leaves no_proxy as it was.
    if (!noProxy.isEmpty())
        qputenv("no_proxy", noProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

ProxyEnvironment::~ProxyEnvironment()
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    qunsetenv(m_name.constData());
    qunsetenv("no_proxy");
}
