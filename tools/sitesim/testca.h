#pragma once

#include <QByteArray>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace sitesim {

// A throw-away certificate authority made once per process, and a server
// certificate it signed for 127.0.0.1 and localhost. Nothing is stored on disk.
class TestCa {
public:
    static const TestCa &instance();

    QByteArray caPem() const { return m_caPem; }
    // The server certificate and its key as PEM, for servers of tests' own.
    QByteArray serverCertificatePem() const;
    QByteArray serverKeyPem() const;
    // Owned by the TestCa; the server takes its own references.
    X509 *serverCertificate() const { return m_serverCert; }
    EVP_PKEY *serverKey() const { return m_serverKey; }

private:
    TestCa();

    EVP_PKEY *m_caKey = nullptr;
    X509 *m_caCert = nullptr;
    EVP_PKEY *m_serverKey = nullptr;
    X509 *m_serverCert = nullptr;
    QByteArray m_caPem;
};

} // namespace sitesim
