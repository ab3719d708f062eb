#pragma once

#include <QByteArray>

typedef struct evp_pkey_st EVP_PKEY;

namespace sitesim {

// A signing key pair of an installer publisher, made fresh in memory. It
// signs files the way the site publishes installers: a detached signature of
// the file's SHA-256 digest, as raw bytes.
class Publisher {
public:
    enum class KeyType { Ec, Rsa };

    explicit Publisher(KeyType type = KeyType::Ec);
    ~Publisher();
    Publisher(const Publisher &) = delete;
    Publisher &operator=(const Publisher &) = delete;

    // The publisher of the process's default site, made on first use.
    static const Publisher &instance();

    // The public key as PEM ("BEGIN PUBLIC KEY").
    QByteArray publicKeyPem() const;
    // The raw signature of data; empty when signing fails.
    QByteArray sign(const QByteArray &data) const;

private:
    EVP_PKEY *m_key = nullptr;
};

} // namespace sitesim
