#include "net/cabundle.h"

#include "net/netlog.h"

#include <QFile>
#include <QMutex>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {

// More than any system's bundle; a bigger file is not read.
constexpr qint64 maxBundleBytes = 16 * 1024 * 1024;

QByteArray readSystemBundle()
{
    QFile file(QFile::decodeName(CaBundle::systemBundlePath()));
    // No file: the system's store is read by curl itself (CURLSSLOPT_NATIVE_CA).
    if (file.fileName().isEmpty())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBundleBytes) {
        qCWarning(lcNet) << "system CA bundle not read:" << file.fileName() << file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

QByteArray CaBundle::systemBundlePath()
{
    static const QByteArray path = [] {
        CURL *easy = curl_easy_init();
        char *named = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAINFO, &named);
        const QByteArray copy(named);
        curl_easy_cleanup(easy);
        return copy;
    }();
    return path;
}

// A store curl makes from a blob is the connection's own (curl keeps no
// cached store then), so adding to it changes no other request's trust.
CURLcode CaBundle::addSystemAuthorities(CURL *, void *sslContext, void *)
{
    const QByteArray path = systemBundlePath();
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    if (!path.isEmpty() && X509_STORE_load_locations(store, path.constData(), nullptr) != 1)
        qCWarning(lcNet) << "system CA bundle not read:" << path;
    return CURLE_OK;
}

// The system's file is read once a run; the last combination is kept, since
// every request of a run trusts the same extra authority.
QByteArray CaBundle::withSystemCertificates(const QByteArray &extraPem)
{
    static QMutex mutex;
    static bool systemRead = false;
    static QByteArray system;
    static QByteArray lastExtra;
    static QByteArray lastBundle;
    QMutexLocker lock(&mutex);
    if (!systemRead) {
        system = readSystemBundle();
        systemRead = true;
    }
    if (extraPem != lastExtra || lastBundle.isEmpty()) {
        lastExtra = extraPem;
        lastBundle = system + '\n' + extraPem;
    }
    return lastBundle;
}
