/*
 * Gives a page's failed server certificate a second check against the configured CA file.
 * certificateError() lets only an unknown-authority error go on to it; issuedBy() then rebuilds
 * the chain in OpenSSL with those CAs as the only roots and verifies it together with the host.
 * The deleters at the top free the OpenSSL objects on each early return.
 */
#include "editor/sitewebpage.h"

#include "data/siteconfig.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QWebEngineCertificateError>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace {

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct StoreFree {
    void operator()(X509_STORE *store) const { X509_STORE_free(store); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX *context) const { X509_STORE_CTX_free(context); }
};
// Frees the certificates along with the stack, so the stack must own each one pushed into it.
struct StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

std::unique_ptr<X509, X509Free> x509Of(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    // d2i_X509 moves the pointer it is given, hence a separate one; bytes it cannot parse give
    // null.
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &bytes, der.size()));
}

// Whether the chain (server certificate first) leads to one of the CAs and
// the server certificate names the host and is valid now.
bool issuedBy(
    const QList<QSslCertificate> &cas, const QList<QSslCertificate> &chain, const QString &host)
{
    if (cas.isEmpty() || chain.isEmpty())
        return false;
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    for (const QSslCertificate &ca : cas) {
        const auto x509 = x509Of(ca);
        // The store takes its own reference, so x509 may go at the end of the turn.
        if (x509)
            X509_STORE_add_cert(store.get(), x509.get());
    }
    std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
    // Starts at 1 because the server certificate is handed over separately; release() passes
    // ownership to the stack.
    for (int i = 1; i < chain.size(); ++i) {
        if (auto x509 = x509Of(chain.at(i)))
            sk_X509_push(intermediates.get(), x509.release());
    }
    const auto server = x509Of(chain.first());
    // Declared after the store and the stack, which it uses without owning, so it is destroyed
    // before them.
    std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (!server || !context
        || X509_STORE_CTX_init(context.get(), store.get(), server.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(context.get());
    const QByteArray name = host.toLatin1();
    // Certificates list names and IP addresses in different fields, so each kind of host needs its
    // own setter.
    const int named = QHostAddress(host).isNull()
        ? X509_VERIFY_PARAM_set1_host(param, name.constData(), size_t(name.size()))
        : X509_VERIFY_PARAM_set1_ip_asc(param, name.constData());
    return named == 1 && X509_verify_cert(context.get()) == 1;
}

} // namespace

SiteWebPage::SiteWebPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

bool SiteWebPage::certificateError(const QWebEngineCertificateError &error)
{
    const QString caFile = SiteConfig::current().caCertificateFile();
    if (error.error() != QWebEngineCertificateError::CertificateAuthorityInvalid
        || caFile.isEmpty())
        return false;
    const QList<QSslCertificate> cas
        = QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    return issuedBy(cas, error.certificateChain(), error.url().host());
}
