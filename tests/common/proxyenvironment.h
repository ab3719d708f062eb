#pragma once

#include <QByteArray>

// The system's proxy settings of one case, as both programs run with them
// (the system's configuration, read from the environment here): the variable
// (http_proxy, https_proxy) and no_proxy set while it lives, and cleared
// after it whatever the case checked.
class ProxyEnvironment {
public:
    ProxyEnvironment(const QByteArray &name, const QByteArray &value, const QByteArray &noProxy);
    ~ProxyEnvironment();
    ProxyEnvironment(const ProxyEnvironment &) = delete;
    ProxyEnvironment &operator=(const ProxyEnvironment &) = delete;

private:
    QByteArray m_name;
};
