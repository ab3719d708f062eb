#include "update/signaturecheck.h"

#include "data/siteconfig.h"
#include "net/httprequest.h"
#include "update/installerrequest.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// A signature is a few hundred bytes; anything much longer is not one.
constexpr qint64 maxSignatureBytes = 64 * 1024;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

Key readPublicKey(const QString &keyFile)
{
    QFile file(keyFile);
    if (keyFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Key(nullptr, &EVP_PKEY_free);
    const QByteArray pem = file.readAll();
    Bio bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
    return Key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

// True when signature is the publisher's signature of the file's SHA-256 digest.
// The file is read in pieces: installers are large.
bool verifyDetached(const QString &filePath, const QByteArray &signature, const QString &keyFile)
{
    const Key key = readPublicKey(keyFile);
    QFile file(filePath);
    if (!key || signature.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    QByteArray piece(1 << 16, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(piece.data(), piece.size())) > 0) {
        if (EVP_DigestVerifyUpdate(context.get(), piece.constData(), size_t(read)) != 1)
            return false;
    }
    return read == 0
        && EVP_DigestVerifyFinal(context.get(),
               reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()))
        == 1;
}

QUrl signatureAddress(const QUrl &address)
{
    QUrl signature = address;
    signature.setPath(address.path(QUrl::FullyEncoded) + QLatin1String(".sig"), QUrl::TolerantMode);
    return signature;
}

} // namespace

// The fetch is handled here, not by a member of the shared header: Windows
// downloads no signature.
void SignatureCheck::start(const QString &filePath, const QUrl &address)
{
    cancel();
    m_filePath = filePath;
    m_request = new HttpRequest(installerTransport(maxSignatureBytes));
    connect(m_request, &HttpRequest::finished, this, [this] {
        // Handed over before the verdict, whose receiver may start again.
        HttpRequest *request = m_request;
        m_request = nullptr;
        request->deleteLater();
        // No signature at all (404, no connection, a proxy's refusal) means an unsigned file.
        const bool received = installerReceived(*request);
        if (!received)
            logInstallerFailure(*request, QStringLiteral("설치 파일의 서명을"));
        const QByteArray signature = received ? request->body() : QByteArray();
        emit finished(received
            && verifyDetached(m_filePath, signature, SiteConfig::current().publisherKeyFile()));
    });
    startInstallerRequest(*m_request, signatureAddress(address));
}
