/*
 * Exercises TextCipher from outside: what it writes, what it reads back and which error it
 * reports. The cases build on one byte layout: a version byte 3, a flags byte, then a chained
 * block of lead byte, optional check and payload. They encrypt, alter single bytes where a failure
 * is wanted, decrypt and look at lastError(). That error matters because a failed decryption and
 * an empty text both come back empty. Each case makes its own cipher objects, so no cipher state
 * passes between them.
 */
#include "data/textcipher.h"

#include <QCryptographicHash>
#include <QSet>
#include <QTest>

#include <random>

namespace {

// The two keys differ in their lowest bit alone, 0x88 against 0x89 in the low byte. That byte is
// applied to block positions 0, 8, 16 and so on, so the wrong key flips one bit in every eighth
// byte.
constexpr quint64 key = Q_UINT64_C(0x1f2e3d4c5b6a7988);
constexpr quint64 otherKey = Q_UINT64_C(0x1f2e3d4c5b6a7989);

// mid() gives an empty array for a cipher shorter than two bytes, where at(1) would assert.
QByteArray flagsOf(const QByteArray &cipher)
{
    return cipher.mid(1, 1);
}

TextCipher cipherWith(TextCipher::CompressionMode compression,
    TextCipher::IntegrityProtectionMode protection, quint64 cipherKey = key)
{
    TextCipher cipher(cipherKey);
    cipher.setCompressionMode(compression);
    cipher.setIntegrityProtectionMode(protection);
    return cipher;
}

QByteArray randomBytes(std::mt19937 &generator, int size)
{
    // The distribution works on int because the standard does not allow char as its type.
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(byte(generator));
    return bytes;
}

} // namespace

// addColumn() and QFETCH need a metatype for their column type. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TextCipher::CompressionMode)
Q_DECLARE_METATYPE(TextCipher::IntegrityProtectionMode)
Q_DECLARE_METATYPE(TextCipher::Error)

class tst_TextCipher : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order, and once per row where a function of the same
    // name with the suffix _data exists.
    void roundTripInEveryMode_data();
    void roundTripInEveryMode();
    void emptyTextGivesEightCharacters();
    void sameTextEncryptsDifferently();
    void compressesOnlyWhenStrictlyShorter();
    void layoutOfCipherBytes();
    void wrongKeyOrDamageGivesEmpty_data();
    void wrongKeyOrDamageGivesEmpty();
    void notACipherGivesEmpty_data();
    void notACipherGivesEmpty();
    void unknownVersionIsReported();
    void storedTextDecodesAsQtReadsIt_data();
    void storedTextDecodesAsQtReadsIt();
    void unknownFlagBitsAreAnError_data();
    void unknownFlagBitsAreAnError();
    void damagedCompressedPayloadGivesEmpty();
    void randomBytesNeverCrash();
};

void tst_TextCipher::roundTripInEveryMode_data()
{
    QTest::addColumn<TextCipher::CompressionMode>("compression");
    QTest::addColumn<TextCipher::IntegrityProtectionMode>("protection");
    QTest::addColumn<QString>("text");

    // The three tables are crossed, which gives 3 * 3 * 5 = 45 rows with names such as
    // auto/none/empty.
    const struct {
        const char *name;
        TextCipher::CompressionMode mode;
    } compressions[] = {
        { "auto", TextCipher::CompressionAuto },
        { "always", TextCipher::CompressionAlways },
        { "never", TextCipher::CompressionNever },
    };
    const struct {
        const char *name;
        TextCipher::IntegrityProtectionMode mode;
    } protections[] = {
        { "none", TextCipher::ProtectionNone },
        { "checksum", TextCipher::ProtectionChecksum },
        { "hash", TextCipher::ProtectionHash },
    };
    const struct {
        const char *name;
        QString text;
    } texts[] = {
        { "empty", QString() },
        { "one letter", QStringLiteral("a") },
        { "password", QStringLiteral("s3cr3t!pw") },
        { "korean", QStringLiteral("비밀번호 한글 ✓") },
        { "repetitive", QStringLiteral("abcabc").repeated(200) },
    };
    for (const auto &c : compressions)
        for (const auto &p : protections)
            for (const auto &t : texts)
                QTest::addRow("%s/%s/%s", c.name, p.name, t.name) << c.mode << p.mode << t.text;
}

void tst_TextCipher::roundTripInEveryMode()
{
    QFETCH(TextCipher::CompressionMode, compression);
    QFETCH(TextCipher::IntegrityProtectionMode, protection);
    QFETCH(QString, text);

    TextCipher writer = cipherWith(compression, protection);
    const QString cipherText = writer.encryptText(text);
    QCOMPARE(writer.lastError(), TextCipher::ErrorNoError);
    const char flags = QByteArray::fromBase64(cipherText.toLatin1()).at(1);
    // Indexed by the enum value, so this holds while the three protection modes are 0, 1 and 2.
    // The mask 0x06 leaves out the compression bit: 0x05, compressed with a hash, gives 0x04.
    const char protectionFlag[] = { 0x00, 0x02, 0x04 };
    QCOMPARE(flags & 0x06, int(protectionFlag[protection]));
    // In automatic mode the bit depends on the text, so only the two forced modes have a fixed
    // answer. CompressionAlways must set it even for the empty text.
    if (compression != TextCipher::CompressionAuto)
        QCOMPARE(bool(flags & 0x01), compression == TextCipher::CompressionAlways);

    // The reader is another object in its default modes: the flags in the
    // cipher, not the reader's settings, say how to decrypt.
    TextCipher reader(key);
    QCOMPARE(reader.decryptText(cipherText), text);
    QCOMPARE(reader.lastError(), TextCipher::ErrorNoError);
}

void tst_TextCipher::emptyTextGivesEightCharacters()
{
    TextCipher cipher(key);
    const QString cipherText = cipher.encryptText(QString());
    QCOMPARE(cipherText.size(), 8);
    const QByteArray bytes = QByteArray::fromBase64(cipherText.toLatin1());
    // Without a payload there remain version, flags, lead byte and a two-byte checksum. Base64
    // writes four characters for each started group of three bytes, so five bytes give eight
    // characters.
    QCOMPARE(bytes.size(), 5);
    QCOMPARE(bytes.at(0), char(3));
    QCOMPARE(bytes.at(1), char(0x02));
    QCOMPARE(cipher.decryptText(cipherText), QString());
    // A failure returns an empty text too, so this check tells the two apart.
    QCOMPARE(cipher.lastError(), TextCipher::ErrorNoError);
}

void tst_TextCipher::sameTextEncryptsDifferently()
{
    TextCipher cipher(key);
    QSet<QString> seen;
    // Some of the sixteen ciphers may coincide; the test fails only if all of them are equal.
    for (int i = 0; i < 16; ++i) {
        const QString cipherText = cipher.encryptText(QStringLiteral("same"));
        QCOMPARE(cipher.decryptText(cipherText), QStringLiteral("same"));
        seen.insert(cipherText);
    }
    QVERIFY2(seen.size() > 1, "the random lead byte never changed");
}

void tst_TextCipher::compressesOnlyWhenStrictlyShorter()
{
    TextCipher cipher(key);
    // qCompress writes a four-byte size, and the zlib stream adds a two-byte header and a
    // four-byte trailer. Those ten bytes alone exceed this eight-letter text, while 500 equal
    // bytes shrink to a fraction.
    QCOMPARE(flagsOf(cipher.encryptBytes("short-pw")), QByteArray("\x02"));
    QCOMPARE(flagsOf(cipher.encryptBytes(QByteArray(500, 'x'))), QByteArray("\x03"));

    // A text whose compressed form is exactly as long as itself stays plain.
    QByteArray tie;
    // Each step adds two bytes to the text while the compressed form hardly grows, so the two
    // lengths approach each other. Searching for the tie avoids relying on the exact output of one
    // zlib build.
    for (int n = 1; n < 200 && tie.isEmpty(); ++n) {
        const QByteArray candidate = QByteArray("ab").repeated(n);
        if (qCompress(candidate, 9).size() == candidate.size())
            tie = candidate;
    }
    QVERIFY2(!tie.isEmpty(), "no text of equal compressed length found");
    QCOMPARE(flagsOf(cipher.encryptBytes(tie)), QByteArray("\x02"));
    QCOMPARE(cipher.decryptBytes(cipher.encryptBytes(tie)), tie);
}

// Unchains the block by hand, so the test reads the layout independently of
// the decryption code.
void tst_TextCipher::layoutOfCipherBytes()
{
    const QByteArray plain = QByteArray("password").repeated(20);
    TextCipher cipher = cipherWith(TextCipher::CompressionAlways, TextCipher::ProtectionHash);
    const QByteArray bytes = cipher.encryptBytes(plain);
    QCOMPARE(bytes.at(0), char(3));
    QCOMPARE(bytes.at(1), char(0x05));

    QByteArray block = bytes.mid(2);
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        // The cipher byte is saved before it is overwritten, since the next step needs it and not
        // the plain one. Key bytes are taken from the low end and repeat after eight: position 0
        // uses 0x88, 1 uses 0x79, 7 uses 0x1f and 8 uses 0x88 again.
        const char c = block[i];
        block[i] = static_cast<char>(c ^ previous ^ static_cast<char>(key >> (8 * (i % 8))));
        previous = c;
    }
    // Position 0 holds the lead byte, 1 to 20 the SHA-1, and the payload starts at 21. The hash
    // covers the payload as stored, that is after compression.
    const QByteArray payload = block.mid(21);
    QCOMPARE(block.mid(1, 20), QCryptographicHash::hash(payload, QCryptographicHash::Sha1));
    QCOMPARE(qUncompress(payload), plain);
}

void tst_TextCipher::wrongKeyOrDamageGivesEmpty_data()
{
    QTest::addColumn<TextCipher::IntegrityProtectionMode>("protection");
    QTest::addColumn<quint64>("readerKey");
    QTest::addColumn<int>("damagedByte"); // -1: none

    QTest::newRow("checksum, key differs in one bit")
        << TextCipher::ProtectionChecksum << otherKey << -1;
    QTest::newRow("hash, key differs in one bit") << TextCipher::ProtectionHash << otherKey << -1;
    // Each plain byte also depends on the cipher byte before it, so a damaged lead byte changes
    // the first checksum byte as well, and the check notices it.
    QTest::newRow("checksum, lead byte damaged") << TextCipher::ProtectionChecksum << key << 2;
    QTest::newRow("checksum, last byte damaged") << TextCipher::ProtectionChecksum << key << 99;
    // With a hash the payload starts at 2 + 1 + 20 = 23, so byte 30 lies inside it.
    QTest::newRow("hash, payload byte damaged") << TextCipher::ProtectionHash << key << 30;
}

void tst_TextCipher::wrongKeyOrDamageGivesEmpty()
{
    QFETCH(TextCipher::IntegrityProtectionMode, protection);
    QFETCH(quint64, readerKey);
    QFETCH(int, damagedByte);

    TextCipher writer = cipherWith(TextCipher::CompressionNever, protection);
    const QByteArray plain = "my password is rather long, 0123456789";
    QByteArray cipherBytes = writer.encryptBytes(plain);
    if (damagedByte >= 0) {
        // The row value 99 means the last byte: with a checksum the cipher has 2 + 1 + 2 + 38 = 43
        // bytes, so the index becomes 42.
        const int at = qMin(damagedByte, cipherBytes.size() - 1);
        cipherBytes[at] = static_cast<char>(cipherBytes[at] ^ 0x02);
    }

    TextCipher reader(readerKey);
    const QString result = reader.decryptText(QString::fromLatin1(cipherBytes.toBase64()));
    QCOMPARE(result, QString());
    QCOMPARE(reader.lastError(), TextCipher::ErrorIntegrityFailed);
}

void tst_TextCipher::notACipherGivesEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("versionWarning");
    QTest::addColumn<TextCipher::Error>("error");
    const auto unknown = TextCipher::ErrorUnknownVersion;
    const auto failed = TextCipher::ErrorIntegrityFailed;
    QTest::newRow("empty") << QString() << false << failed;
    // Qt's decoding skips the exclamation mark, and the seven characters left give a first byte of
    // 0x86 instead of the version 3.
    QTest::newRow("plain password") << QStringLiteral("hunter2!") << false << unknown;
    QTest::newRow("korean") << QStringLiteral("비밀번호") << false << failed;
    // With the space skipped this decodes to 03 02 78 6b 66: version, flags and length are
    // acceptable, so the checksum has to reject it.
    QTest::newRow("base64 with a space, checked by its checksum")
        << QStringLiteral("AwJ 4a2b") << false << failed;
    QTest::newRow("base64 of two bytes") << QStringLiteral("AwI=") << false << failed;
    QTest::newRow("base64 of other text") << QStringLiteral("aGVsbG8=") << true << unknown;
    QTest::newRow("truncated checksum")
        << QString::fromLatin1(QByteArray("\x03\x02\x10").toBase64()) << false << failed;
    // One of the twelve bytes is the lead byte, which leaves eleven for a hash of twenty.
    QTest::newRow("truncated hash")
        << QString::fromLatin1(QByteArray(QByteArray("\x03\x04") + QByteArray(12, 'h')).toBase64())
        << false << failed;
}

// The failure is reported even right after a success.
void tst_TextCipher::notACipherGivesEmpty()
{
    QFETCH(QString, text);
    QFETCH(bool, versionWarning);
    QFETCH(TextCipher::Error, error);
    TextCipher cipher(key);
    QCOMPARE(cipher.decryptText(cipher.encryptText(QStringLiteral("pw"))), QStringLiteral("pw"));
    // ignoreMessage() also expects its message: the row fails if the warning does not arrive.
    if (versionWarning)
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QCOMPARE(cipher.decryptText(text), QString());
    QCOMPARE(cipher.lastError(), error);
}

void tst_TextCipher::unknownVersionIsReported()
{
    TextCipher cipher(key);
    QByteArray bytes = cipher.encryptBytes("pw");
    bytes[0] = 2;
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QCOMPARE(cipher.decryptBytes(bytes), QByteArray());
    QCOMPARE(cipher.lastError(), TextCipher::ErrorUnknownVersion);

    // A later success clears the error.
    QCOMPARE(cipher.decryptBytes(cipher.encryptBytes("pw")), QByteArray("pw"));
    QCOMPARE(cipher.lastError(), TextCipher::ErrorNoError);
}

// Stored texts are read with Qt's default base64 decoding, which skips what is
// not of the alphabet and needs no padding; the checksum decides.
void tst_TextCipher::storedTextDecodesAsQtReadsIt_data()
{
    QTest::addColumn<QString>("around"); // %1 stands for the cipher text
    QTest::addColumn<bool>("withoutPadding");
    QTest::newRow("as written") << QStringLiteral("%1") << false;
    QTest::newRow("without padding") << QStringLiteral("%1") << true;
    QTest::newRow("wrapped by line breaks") << QStringLiteral("\n%1\r\n") << false;
    QTest::newRow("with spaces") << QStringLiteral("  %1 ") << false;
}

void tst_TextCipher::storedTextDecodesAsQtReadsIt()
{
    QFETCH(QString, around);
    QFETCH(bool, withoutPadding);
    TextCipher cipher(key);
    QString written = cipher.encryptText(QStringLiteral("비밀번호-12"));
    // Guards the row without padding: with a cipher length divisible by three there would be no
    // '=' to remove, and that row would repeat the first one.
    QVERIFY(written.endsWith(QLatin1Char('=')));
    if (withoutPadding)
        written.remove(QLatin1Char('='));

    QCOMPARE(cipher.decryptText(around.arg(written)), QStringLiteral("비밀번호-12"));
    QCOMPARE(cipher.lastError(), TextCipher::ErrorNoError);
}

void tst_TextCipher::unknownFlagBitsAreAnError_data()
{
    QTest::addColumn<int>("flags");
    QTest::newRow("checksum and an unknown bit") << 0x0a;
    // The known bits are 0x01, 0x02 and 0x04. This row asks for no check, so nothing but the
    // refusal of unknown bits keeps the intact text from being returned.
    QTest::newRow("only an unknown bit") << 0x10;
    QTest::newRow("top bit") << 0x82;
}

void tst_TextCipher::unknownFlagBitsAreAnError()
{
    QFETCH(int, flags);
    TextCipher cipher = cipherWith(TextCipher::CompressionNever, TextCipher::ProtectionNone);
    QByteArray bytes = cipher.encryptBytes("password");
    bytes[1] = static_cast<char>(flags);

    QCOMPARE(cipher.decryptBytes(bytes), QByteArray());
    QCOMPARE(cipher.lastError(), TextCipher::ErrorIntegrityFailed);
}

// Without an integrity check only the compressed stream can reveal damage; a
// size field that claims gigabytes must not be believed.
void tst_TextCipher::damagedCompressedPayloadGivesEmpty()
{
    TextCipher cipher = cipherWith(TextCipher::CompressionAlways, TextCipher::ProtectionNone);
    const QByteArray plain = QByteArray("repeat ").repeated(50);
    QByteArray bytes = cipher.encryptBytes(plain);
    // Byte 3 is the first byte of the size field (after the lead byte); flipping
    // its top bit claims more than two gigabytes.
    bytes[3] = static_cast<char>(bytes[3] ^ 0x7f);
    // The true size of 350 is stored as 00 00 01 5e. Chaining carries the change into the
    // following byte too, so the reader sees 7f 7f 01 5e, about 2.1 billion bytes.
    QCOMPARE(cipher.decryptBytes(bytes), QByteArray());
    QCOMPARE(cipher.lastError(), TextCipher::ErrorIntegrityFailed);
}

// Random bytes behind a valid version byte reach the unchaining, the checks
// and the decompression. Only a block that asks for no check may decrypt to
// something; everything else must come back empty.
void tst_TextCipher::randomBytesNeverCrash()
{
    // qUncompress complains about every broken stream; those lines are expected.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The fixed seed makes a failure repeatable with the same standard library. It also matters
    // because a two-byte checksum can match random data by chance.
    std::mt19937 generator(20261220);
    TextCipher cipher(key);
    // Failures are counted and compared after the loop, since a failing QCOMPARE returns at once
    // and would leave the silent message handler installed.
    int failures = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = randomBytes(generator, 1 + round % 64);
        bytes[0] = 3;
        const QByteArray result = cipher.decryptBytes(bytes);
        // The length is tested first because a one-byte cipher has no flags byte to read.
        const bool unchecked = bytes.size() >= 3 && !(bytes[1] & 0x06);
        if (!unchecked && !result.isEmpty())
            ++failures;
    }
    qInstallMessageHandler(previous);
    QCOMPARE(failures, 0);
}

// No window system is needed, so this main creates a QCoreApplication.
QTEST_GUILESS_MAIN(tst_TextCipher)
#include "tst_textcipher.moc"
