#include "site/sitessl.h"

#include "data/siteconfig.h"
#include "net/httptransport.h"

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
    request.setSslConfiguration(siteTlsConfiguration());
}

HttpTransport siteTransport()
{
    const SiteConfig &config = SiteConfig::current();
    HttpTransport transport;
    transport.inactivityMs = config.transferTimeoutMs();
    transport.deadlineMs = config.exchangeDeadlineMs();
    transport.maxAnswerBytes = config.maxAnswerBytes();
    if (!config.caCertificateFile().isEmpty()) {
        for (const QSslCertificate &certificate : extraCaCertificates(config.caCertificateFile()))
            transport.extraCaPem += certificate.toPem();
    }
    return transport;
}

QSslConfiguration siteTlsConfiguration()
{
    const SiteConfig &config = SiteConfig::current();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!config.caCertificateFile().isEmpty())
        tls.addCaCertificates(extraCaCertificates(config.caCertificateFile()));
    return tls;
}
