#pragma once

#include <QByteArray>

#include <openssl/bio.h>

namespace sitesim {

// The text one of OpenSSL's PEM_write_bio_* functions makes of an object.
template <typename Writer, typename Object> QByteArray pemText(Writer write, Object *object)
{
    BIO *bio = BIO_new(BIO_s_mem());
    write(bio, object);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QByteArray pem(data, int(length));
    BIO_free(bio);
    return pem;
}

} // namespace sitesim
