/*
 * Makes a self-signed CA and a server certificate issued by it, in memory, when instance() is
 * first called, and hands them out as PEM text or raw pointers. Each certificate is filled in
 * completely before it is signed, and the CA comes first because the server certificate takes its
 * issuer name, key identifier and signature from it.
 */
#include "tools/sitesim/testca.h"

#include "tools/sitesim/pemtext.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace sitesim {

namespace {

    void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
    {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The context lets "hash" read the subject's public key and "keyid" the issuer's key
        // identifier, so cert needs its key before this runs.
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so ext is still ours to free.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    X509 *makeCertificate(EVP_PKEY *key, const char *commonName, long serial)
    {
        X509 *cert = X509_new();
        // The field counts from zero: 2 means X.509 v3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        // Starting an hour back lets a peer with a slightly slow clock accept the certificate.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 365);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(
            name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("sitesim"), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
            reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
        return cert;
    }

} // namespace

const TestCa &TestCa::instance()
{
    static const TestCa ca;
    return ca;
}

TestCa::TestCa()
{
    m_caKey = EVP_EC_gen("P-256");
    m_caCert = makeCertificate(m_caKey, "sitesim test CA", 1);
    X509_set_issuer_name(m_caCert, X509_get_subject_name(m_caCert));
    addExtension(m_caCert, m_caCert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(m_caCert, m_caCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(m_caCert, m_caCert, NID_subject_key_identifier, "hash");
    // The signature covers the extensions, so one added after this would invalidate it.
    X509_sign(m_caCert, m_caKey, EVP_sha256());

    m_serverKey = EVP_EC_gen("P-256");
    m_serverCert = makeCertificate(m_serverKey, "127.0.0.1", 2);
    X509_set_issuer_name(m_serverCert, X509_get_subject_name(m_caCert));
    addExtension(m_serverCert, m_caCert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(
        m_serverCert, m_caCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(m_serverCert, m_caCert, NID_ext_key_usage, "serverAuth");
    addExtension(m_serverCert, m_caCert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(m_serverCert, m_caCert, NID_authority_key_identifier, "keyid");
    X509_sign(m_serverCert, m_caKey, EVP_sha256());
    m_caPem = pemText(PEM_write_bio_X509, m_caCert);
}

QByteArray TestCa::serverCertificatePem() const
{
    return pemText(PEM_write_bio_X509, m_serverCert);
}

QByteArray TestCa::serverKeyPem() const
{
    // The lambda fixes the cipher and passphrase arguments to null, so the key is written
    // unencrypted.
    const auto writeKey = [](BIO *bio, EVP_PKEY *key) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    };
    return pemText(writeKey, m_serverKey);
}

} // namespace sitesim
