/*
 * Reaches the verdict inside start() without any fetch, so the address goes unused and just the
 * signal is left for later. The running program's signer name is read first; the installer must
 * then pass the system's check and bear the same display name.
 */
#include "update/signaturecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <vector>

#include <qt_windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

// Windows checks the installer's own Authenticode signature with the system's
// trust verification; no separate signature is downloaded. The signer must
// also be the publisher of the running program.

namespace {

bool trustedBySystem(const std::wstring &path)
{
    WINTRUST_FILE_INFO file {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(nullptr, &action, &data);
    // The verify call leaves state open behind data; this second call on the same structure
    // releases it, whatever the verdict. Its own result is dropped, so status still holds the
    // first answer.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return status == ERROR_SUCCESS;
}

// The name of the certificate that signed the file, or "" when it is unsigned.
QString signerOf(const std::wstring &path)
{
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    // An unsigned file ends here, before there are handles to close.
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(),
            CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr,
            nullptr, nullptr, &store, &message, nullptr))
        return QString();
    QString name;
    DWORD size = 0;
    // Asked twice: without a buffer the call gives the size, then it fills one that large. The
    // signer's issuer and serial number point into that buffer, so it must live until the
    // certificate is found.
    if (CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size)) {
        std::vector<BYTE> buffer(size);
        auto *signer = reinterpret_cast<CMSG_SIGNER_INFO *>(buffer.data());
        if (CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, signer, &size)) {
            // The search matches on issuer and serial number, so the other fields stay zero.
            CERT_INFO wanted {};
            wanted.Issuer = signer->Issuer;
            wanted.SerialNumber = signer->SerialNumber;
            if (PCCERT_CONTEXT certificate = CertFindCertificateInStore(store,
                    X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted,
                    nullptr)) {
                wchar_t text[512] = {};
                CertGetNameStringW(
                    certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, text, 512);
                name = QString::fromWCharArray(text);
                CertFreeCertificateContext(certificate);
            }
        }
    }
    CryptMsgClose(message);
    CertCloseStore(store, 0);
    return name;
}

} // namespace

void SignatureCheck::start(const QString &filePath, const QUrl &)
{
    cancel();
    m_filePath = filePath;
    const std::wstring installer = QDir::toNativeSeparators(filePath).toStdWString();
    const std::wstring program
        = QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdWString();
    const QString publisher = signerOf(program);
    // An empty publisher is refused first, since two empty names would compare equal. signerOf()
    // reads a name without judging the signature, so the system's check is needed beside it.
    const bool trusted
        = !publisher.isEmpty() && trustedBySystem(installer) && signerOf(installer) == publisher;
    // The verdict follows from the event loop, as it does elsewhere.
    QTimer::singleShot(0, this, [this, trusted] { emit finished(trusted); });
}
