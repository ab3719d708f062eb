#include "site/sitessl.h"

#include "data/siteconfig.h"

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

void applySiteTransport(QNetworkRequest &request)
{
    const SiteConfig &config = SiteConfig::current();
    request.setTransferTimeout(config.transferTimeoutMs());
    if (request.url().scheme() != QLatin1String("https"))
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!config.caCertificateFile().isEmpty())
        tls.addCaCertificates(QSslCertificate::fromPath(
            config.caCertificateFile(), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    request.setSslConfiguration(tls);
}
