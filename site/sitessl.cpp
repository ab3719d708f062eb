#include "site/sitessl.h"

#include "data/siteconfig.h"
#include "net/httptransport.h"

#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <chrono>
#include <filesystem>

namespace {

struct ExtraCa {
    QList<QSslCertificate> certificates;
    QByteArray pem; // the certificates that parsed, as PEM again
};

// How long a look at the extra CA file's time holds: looking is a system
// call, which at every exchange would cost a small one a tenth of its time.
constexpr std::chrono::milliseconds caFileRecheck(1000);

// The extra CA file is read and parsed once, not at every request; a file
// that changes (a new certificate) is read again within caFileRecheck,
// another file at once. Its time is the file system's own: a local time
// would read the time zone at every look.
ExtraCa extraCa(const QString &path)
{
    static QMutex mutex;
    static QString cachedPath;
    static std::filesystem::file_time_type cachedModified;
    static std::chrono::steady_clock::time_point checked;
    static ExtraCa cached;
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker lock(&mutex);
    if (path == cachedPath && now - checked < caFileRecheck)
        return cached;
    checked = now;
    std::error_code error;
    const auto modified
        = std::filesystem::last_write_time(std::filesystem::u8path(path.toStdString()), error);
    if (path != cachedPath || modified != cachedModified) {
        cached.certificates = QSslCertificate::fromPath(
            path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        cached.pem.clear();
        for (const QSslCertificate &certificate : cached.certificates)
            cached.pem += certificate.toPem();
        cachedPath = path;
        cachedModified = modified;
    }
    return cached;
}

} // namespace

HttpTransport siteTransport()
{
    const SiteConfig &config = SiteConfig::current();
    HttpTransport transport;
    transport.inactivityMs = config.transferTimeoutMs();
    transport.deadlineMs = config.exchangeDeadlineMs();
    transport.maxAnswerBytes = config.maxAnswerBytes();
    if (!config.caCertificateFile().isEmpty())
        transport.extraCaPem = extraCa(config.caCertificateFile()).pem;
    return transport;
}

QSslConfiguration siteTlsConfiguration()
{
    const SiteConfig &config = SiteConfig::current();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!config.caCertificateFile().isEmpty())
        tls.addCaCertificates(extraCa(config.caCertificateFile()).certificates);
    return tls;
}
