#pragma once

#include <QByteArray>

#include <curl/curl.h>

// The certificate authorities a request with extra ones trusts. curl gets the
// extra ones as a PEM blob and the system's are added to the store curl made
// of it (addSystemAuthorities, its TLS context callback), since a blob
// replaces curl's own file instead of adding to it. Unlike a change to the
// TLS context alone, the blob is part of what curl compares before it reuses
// a connection or a TLS session, so a request that trusts less never rides
// on one that trusted more; a blob of the extra ones alone keeps that
// comparison, and the copy curl makes of it at every request, small.
class CaBundle {
public:
    // For CURLOPT_SSL_CTX_FUNCTION (curl on OpenSSL).
    static CURLcode addSystemAuthorities(CURL *easy, void *sslContext, void *);
    // The system's bundle followed by the extra ones, for a curl whose TLS
    // has no context callback.
    static QByteArray withSystemCertificates(const QByteArray &extraPem);
    // Where curl reads the system's bundle from; "" when it has none (a
    // system that keeps its authorities in a store).
    static QByteArray systemBundlePath();
};
