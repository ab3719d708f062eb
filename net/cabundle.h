#pragma once

#include <QByteArray>

// The certificate authorities a request with extra ones trusts, as one PEM
// blob for curl: the system's bundle (the file curl itself reads) followed by
// the extra ones. A blob replaces curl's file instead of adding to it; and
// unlike a change made to the TLS context, a blob is part of what curl
// compares before it reuses a connection or a TLS session, so a request
// that trusts less never rides on one that trusted more.
class CaBundle {
public:
    static QByteArray withSystemCertificates(const QByteArray &extraPem);
    // Where curl reads the system's bundle from; "" when it has none (a
    // system that keeps its authorities in a store).
    static QByteArray systemBundlePath();
};
