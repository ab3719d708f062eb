#include "site/sitessl.h"

#include "data/siteconfig.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// The extra CA file is read and parsed once, not at every request; a file
// that changes (a test, a new certificate) is read again.
QList<QSslCertificate> extraCaCertificates(const QString &path)
{
    static QMutex mutex;
    static QString cachedPath;
    static QDateTime cachedModified;
    static QList<QSslCertificate> cached;
    const QDateTime modified = QFileInfo(path).lastModified();
    QMutexLocker lock(&mutex);
    if (path != cachedPath || modified != cachedModified) {
        cached = QSslCertificate::fromPath(
            path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        cachedPath = path;
        cachedModified = modified;
    }
    return cached;
}

} // namespace

void applySiteTransport(QNetworkRequest &request)
{
    const SiteConfig &config = SiteConfig::current();
    request.setTransferTimeout(config.transferTimeoutMs());
    if (request.url().scheme() != QLatin1String("https"))
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!config.caCertificateFile().isEmpty())
        tls.addCaCertificates(extraCaCertificates(config.caCertificateFile()));
    request.setSslConfiguration(tls);
}
