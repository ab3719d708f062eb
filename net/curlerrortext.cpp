/*
 * Builds the text for a failed transfer from curl's result code, the system's error number and
 * curl's own words. The code decides where the phrase comes from: it is fixed for failed look-ups
 * and empty replies, read from curl's words for certificates, and taken from the error number
 * otherwise. A helper that recognises nothing returns an empty string, which leaves curl's words
 * alone.
 */
#include "net/curlerrortext.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

QString socketPhrase(const char *context, const char *text)
{
    // Context and text together are the catalogue key, so both must match Qt's own to the letter;
    // an unknown pair comes back untranslated.
    return QCoreApplication::translate(context, text);
}

QString connectionPhrase(long osErrno)
{
    switch (osErrno) {
    case ECONNREFUSED:
        return socketPhrase("QAbstractSocket", "Connection refused");
    case ENETUNREACH:
    case EHOSTUNREACH:
        return socketPhrase("QNativeSocketEngine", "Network unreachable");
    case ETIMEDOUT:
        return socketPhrase("QNativeSocketEngine", "Network operation timed out");
    case ECONNRESET:
    case EPIPE:
        return socketPhrase("QNativeSocketEngine", "The remote host closed the connection");
    default:
        return QString();
    }
}

QString certificatePhrase(const QString &curlWords)
{
    if (curlWords.contains(QLatin1String("host name")))
        return socketPhrase("QSslSocket",
            "The host name did not match any of the valid hosts for this certificate");
    // OpenSSL releases differ in the hyphen, so both spellings are looked for.
    if (curlWords.contains(QLatin1String("self-signed"))
        || curlWords.contains(QLatin1String("self signed")))
        return socketPhrase("QSslSocket", "The certificate is self-signed, and untrusted");
    if (curlWords.contains(QLatin1String("local issuer")))
        return socketPhrase("QSslSocket",
            "The issuer certificate of a locally looked up certificate could not be found");
    return QString();
}

} // namespace

QString curlErrorText(CURLcode code, long osErrno, const QString &curlWords)
{
    QString phrase;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        phrase = socketPhrase("QAbstractSocket", "Host not found");
        break;
    case CURLE_GOT_NOTHING:
        phrase = socketPhrase("QNativeSocketEngine", "The remote host closed the connection");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        phrase = certificatePhrase(curlWords);
        break;
    default:
        phrase = connectionPhrase(osErrno);
        break;
    }
    // The two-argument arg() fills both places in one pass, so a "%1" within curl's words stays as
    // it is.
    return phrase.isEmpty() ? curlWords : QStringLiteral("%1 (%2)").arg(phrase, curlWords);
}
