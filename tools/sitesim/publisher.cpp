/*
 * Holds a key pair in memory and makes SHA-256 signatures with it through OpenSSL's EVP interface.
 * The object owns its key from constructor to destructor.
 */
#include "tools/sitesim/publisher.h"

#include "tools/sitesim/pemtext.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace sitesim {

namespace {

    using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

} // namespace

Publisher::Publisher(KeyType type)
    : m_key(type == KeyType::Rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"))
{
}

Publisher::~Publisher()
{
    EVP_PKEY_free(m_key);
}

const Publisher &Publisher::instance()
{
    // Built on the first call, once even if several threads call together; later calls get the
    // same key, so signatures match the public key handed out.
    static const Publisher publisher;
    return publisher;
}

QByteArray Publisher::publicKeyPem() const
{
    return pemText(PEM_write_bio_PUBKEY, m_key);
}

QByteArray Publisher::sign(const QByteArray &data) const
{
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // The call with a null buffer signs nothing and reports the largest size a signature may have.
    if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, bytes, size_t(data.size())) != 1)
        return QByteArray();
    QByteArray signature(int(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
            bytes, size_t(data.size()))
        != 1)
        return QByteArray();
    // The second call sets the real length. An EC signature varies in size, so the unused tail
    // must be cut off.
    signature.resize(int(length));
    return signature;
}

} // namespace sitesim
