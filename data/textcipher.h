#pragma once

#include <QByteArray>
#include <QString>

#include <random>

// The small symmetric cipher of the remembered password. The output carries a
// version byte and a flags byte, then a block chained byte by byte with the
// key: a random lead byte (so equal texts encrypt differently), an optional
// checksum or SHA-1 digest that catches a wrong key or damage, and the payload,
// compressed when that pays. Text goes in and out as base64.
class TextCipher {
public:
    enum CompressionMode {
        CompressionAuto, // compress only when the result is strictly shorter
        CompressionAlways,
        CompressionNever,
    };
    enum IntegrityProtectionMode {
        ProtectionNone,
        ProtectionChecksum, // the 16-bit CRC of the payload
        ProtectionHash, // the SHA-1 digest of the payload
    };
    enum Error {
        ErrorNoError,
        ErrorUnknownVersion,
        ErrorIntegrityFailed,
    };

    explicit TextCipher(quint64 key);

    CompressionMode compressionMode() const { return m_compressionMode; }
    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    IntegrityProtectionMode integrityProtectionMode() const { return m_protectionMode; }
    void setIntegrityProtectionMode(IntegrityProtectionMode mode) { m_protectionMode = mode; }
    // The result of the last operation; a failed decryption also returns empty.
    Error lastError() const { return m_lastError; }

    QByteArray encryptBytes(const QByteArray &plain);
    // Empty when the bytes are no cipher of this version, or fail their check.
    QByteArray decryptBytes(const QByteArray &cipher);
    // Base64 of the cipher of the text's UTF-8 bytes.
    QString encryptText(const QString &text);
    // Empty when the text is not base64 or not a cipher made with this key.
    QString decryptText(const QString &text);

private:
    QByteArray compressed(const QByteArray &plain, char &flags) const;
    QByteArray integrityBytes(const QByteArray &payload, char &flags) const;
    bool verifyIntegrity(char flags, QByteArray &rest);
    bool uncompress(QByteArray &payload);
    void chain(QByteArray &block) const;
    void unchain(QByteArray &block) const;

    char m_keyBytes[8];
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityProtectionMode m_protectionMode = ProtectionChecksum;
    Error m_lastError = ErrorNoError;
    std::minstd_rand m_random;
};
