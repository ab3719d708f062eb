#include "data/textcipher.h"

#include "data/datalog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>

namespace {

constexpr char cipherVersion = 3;
constexpr char flagCompressed = 0x01;
constexpr char flagChecksum = 0x02;
constexpr char flagHash = 0x04;
constexpr char knownFlags = flagCompressed | flagChecksum | flagHash;
constexpr int headerSize = 2;
constexpr int checksumSize = 2;
constexpr int hashSize = 20;
// qCompress puts the plain size in front of the zlib stream.
constexpr int compressedSizeField = 4;
// Deflate cannot expand a byte to more than this many; a claimed plain size
// beyond it marks damaged input and must not make qUncompress allocate it.
constexpr qint64 maxDeflateRatio = 1032;

QByteArray sha1(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

quint16 checksum(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), static_cast<uint>(bytes.size()));
}

} // namespace

TextCipher::TextCipher(quint64 key)
    : m_random(
        static_cast<std::minstd_rand::result_type>(QDateTime::currentMSecsSinceEpoch() & 0xffff))
{
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = static_cast<char>((key >> (8 * i)) & 0xff);
}

QByteArray TextCipher::compressed(const QByteArray &plain, char &flags) const
{
    if (m_compressionMode == CompressionNever)
        return plain;
    const QByteArray packed = qCompress(plain, 9);
    if (m_compressionMode == CompressionAuto && packed.size() >= plain.size())
        return plain;
    flags |= flagCompressed;
    return packed;
}

QByteArray TextCipher::integrityBytes(const QByteArray &payload, char &flags) const
{
    switch (m_protectionMode) {
    case ProtectionChecksum: {
        flags |= flagChecksum;
        QByteArray bytes(checksumSize, Qt::Uninitialized);
        qToBigEndian(checksum(payload), bytes.data());
        return bytes;
    }
    case ProtectionHash:
        flags |= flagHash;
        return sha1(payload);
    case ProtectionNone:
        break;
    }
    return QByteArray();
}

// Each byte is mixed with the key stream and with the cipher byte before it,
// so the random lead byte changes the whole block.
void TextCipher::chain(QByteArray &block) const
{
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(block[i] ^ m_keyBytes[i % 8] ^ previous);
        previous = block[i];
    }
}

void TextCipher::unchain(QByteArray &block) const
{
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        const char cipherByte = block[i];
        block[i] = static_cast<char>(cipherByte ^ previous ^ m_keyBytes[i % 8]);
        previous = cipherByte;
    }
}

QByteArray TextCipher::encryptBytes(const QByteArray &plain)
{
    char flags = 0;
    const QByteArray payload = compressed(plain, flags);
    const QByteArray integrity = integrityBytes(payload, flags);
    std::uniform_int_distribution<int> draw(0, 32766);
    QByteArray block
        = QByteArray(1, static_cast<char>(draw(m_random) & 0xff)) + integrity + payload;
    chain(block);
    m_lastError = ErrorNoError;
    return QByteArray(1, cipherVersion) + QByteArray(1, flags) + block;
}

// Splits the stored checksum or digest off the front of rest and checks it
// against what remains.
bool TextCipher::verifyIntegrity(char flags, QByteArray &rest)
{
    if (flags & flagChecksum) {
        if (rest.size() < checksumSize)
            return false;
        const quint16 stored = qFromBigEndian<quint16>(rest.constData());
        rest.remove(0, checksumSize);
        return stored == checksum(rest);
    }
    if (flags & flagHash) {
        if (rest.size() < hashSize)
            return false;
        const QByteArray stored = rest.left(hashSize);
        rest.remove(0, hashSize);
        return stored == sha1(rest);
    }
    return true;
}

bool TextCipher::uncompress(QByteArray &payload)
{
    if (payload.size() < compressedSizeField)
        return false;
    const quint32 plainSize = qFromBigEndian<quint32>(payload.constData());
    if (plainSize > maxDeflateRatio * (payload.size() - compressedSizeField))
        return false;
    payload = qUncompress(payload);
    return plainSize == 0 || !payload.isEmpty();
}

QByteArray TextCipher::decryptBytes(const QByteArray &cipher)
{
    // Without its lead byte a block cannot be whole.
    if (cipher.size() < headerSize + 1) {
        m_lastError = ErrorIntegrityFailed;
        return QByteArray();
    }
    if (cipher.at(0) != cipherVersion) {
        m_lastError = ErrorUnknownVersion;
        qCWarning(lcData, "Invalid version or not a cyphertext.");
        return QByteArray();
    }
    const char flags = cipher.at(1);
    // A damaged flags byte must not decrypt to other characters without an error.
    if (flags & ~knownFlags) {
        m_lastError = ErrorIntegrityFailed;
        return QByteArray();
    }
    QByteArray rest = cipher.mid(headerSize);
    unchain(rest);
    rest.remove(0, 1);
    if (!verifyIntegrity(flags, rest) || ((flags & flagCompressed) && !uncompress(rest))) {
        m_lastError = ErrorIntegrityFailed;
        return QByteArray();
    }
    m_lastError = ErrorNoError;
    return rest;
}

QString TextCipher::encryptText(const QString &text)
{
    return QString::fromLatin1(encryptBytes(text.toUtf8()).toBase64());
}

QString TextCipher::decryptText(const QString &text)
{
    // Qt's forgiving decoding, as the stored format was written to be read:
    // stray characters are skipped, and the version byte and the integrity
    // check decide whether what remains is a cipher.
    return QString::fromUtf8(decryptBytes(QByteArray::fromBase64(text.toLatin1())));
}
