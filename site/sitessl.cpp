#include "site/sitessl.h"

#include "data/siteconfig.h"

#include <QSslCertificate>

QSslConfiguration siteSslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QString caFile = SiteConfig::current().caCertificateFile();
    if (!caFile.isEmpty())
        config.addCaCertificates(QSslCertificate::fromPath(
            caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    return config;
}
