#include "net/cabundle.h"

#include "net/netlog.h"

#include <QFile>
#include <QMutex>

#include <curl/curl.h>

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
    CURL *easy = curl_easy_init();
    char *path = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &path);
    const QByteArray copy(path);
    curl_easy_cleanup(easy);
    return copy;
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
