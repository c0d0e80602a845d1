/*
 * Checks RNCryptor's key derivation, encryption and decryption against fixed vectors, and checks
 * that damaged envelopes are refused. The published vectors are read from text files into
 * name-to-value maps, which the vector tests turn from hex into bytes. Salts and initialization
 * vectors are passed in wherever the result is compared byte for byte, because encryption
 * otherwise yields a different envelope on each call. The tests after them bring their own data
 * and need no sample files.
 */
#include "engine/kb/store/RNCryptor.h"

#include "engine/kb/store/tests/StoreTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::fromHexWithSpaces;

/// The records of a published vector file: blank-line separated "name: value" lines, "#"
/// comments. Only the version 3 records are kept.
QList<QMap<QString, QString>> readVectors(const QString &name)
{
    QFile file(test::samplesDir() + QStringLiteral("/rncryptor-v3/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QMap<QString, QString>> records;
    QMap<QString, QString> current;
    // Closes the record being collected. One without a version field yields an empty string here
    // and is dropped like one of another version; the map is cleared either way, so no field leaks
    // into the next record.
    const auto flush = [&] {
        if (current.value(QStringLiteral("version")) == QLatin1String("3"))
            records.append(current);
        current.clear();
    };
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            // Several blank lines in a row are harmless: the extra calls find an empty map and add
            // nothing.
            flush();
            continue;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first colon, so a value may contain colons itself. A line without a colon,
        // or with nothing before it, is skipped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            current.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // Without this the last record would be lost when the file does not end in a blank line.
    flush();
    return records;
}

// A file that cannot be opened gives an empty list, and a loop over an empty list would pass
// without checking anything; this turns that into a failure.
QList<QMap<QString, QString>> requireVectors(const QString &name)
{
    const auto records = readVectors(name);
    EXPECT_FALSE(records.isEmpty()) << "no version 3 vectors in " << name.toStdString();
    return records;
}

TEST(RNCryptorVectors, KeyDerivation)
{
    PURGO_REQUIRE_SAMPLES();
    for (const auto &v : requireVectors(QStringLiteral("kdf"))) {
        SCOPED_TRACE(v.value(QStringLiteral("title")).toStdString());
        // The password goes in as text, while salt and expected key are bytes written in hex.
        EXPECT_EQ(RNCryptor::deriveKey(v.value(QStringLiteral("password")), fromHexWithSpaces(v.value(QStringLiteral("salt_hex")))),
                  fromHexWithSpaces(v.value(QStringLiteral("key_hex"))));
    }
}

TEST(RNCryptorVectors, KeyBasedEnvelopes)
{
    PURGO_REQUIRE_SAMPLES();
    for (const auto &v : requireVectors(QStringLiteral("key"))) {
        SCOPED_TRACE(v.value(QStringLiteral("title")).toStdString());
        const QByteArray encKey = fromHexWithSpaces(v.value(QStringLiteral("enc_key_hex")));
        const QByteArray hmacKey = fromHexWithSpaces(v.value(QStringLiteral("hmac_key_hex")));
        const QByteArray plain = fromHexWithSpaces(v.value(QStringLiteral("plaintext_hex")));
        const QByteArray envelope = fromHexWithSpaces(v.value(QStringLiteral("ciphertext_hex")));
        // Checks both directions: the plaintext must give exactly the published envelope, and that
        // envelope must give back the plaintext.
        EXPECT_EQ(RNCryptor::encryptWithKeys(plain, encKey, hmacKey, fromHexWithSpaces(v.value(QStringLiteral("iv_hex")))),
                  envelope);
        EXPECT_EQ(RNCryptor::decryptWithKeys(envelope, encKey, hmacKey), std::optional<QByteArray>(plain));
    }
}

TEST(RNCryptorVectors, PasswordEnvelopes)
{
    PURGO_REQUIRE_SAMPLES();
    for (const auto &v : requireVectors(QStringLiteral("password"))) {
        SCOPED_TRACE(v.value(QStringLiteral("title")).toStdString());
        const QString password = v.value(QStringLiteral("password"));
        const QByteArray plain = fromHexWithSpaces(v.value(QStringLiteral("plaintext_hex")));
        const QByteArray envelope = fromHexWithSpaces(v.value(QStringLiteral("ciphertext_hex")));
        // The password form needs two salts, one for the encryption key and one for the HMAC key,
        // besides the initialization vector.
        EXPECT_EQ(RNCryptor::encrypt(plain, password, fromHexWithSpaces(v.value(QStringLiteral("enc_salt_hex"))),
                                     fromHexWithSpaces(v.value(QStringLiteral("hmac_salt_hex"))),
                                     fromHexWithSpaces(v.value(QStringLiteral("iv_hex")))),
                  envelope);
        EXPECT_EQ(RNCryptor::decrypt(envelope, password), std::optional<QByteArray>(plain));
    }
}

// A vector of our own, made once with an independent implementation of the published format,
// so that the format stays covered where the published vectors are absent.
TEST(RNCryptor, OwnPasswordVector)
{
    const QString password = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QByteArray plain("Purgo rule file, enciphered.");
    const QByteArray expected = QByteArray::fromHex(
        "030101020304050607081112131415161718202122232425262728292a2b2c2d"
        "2e2fb76d6d92ca2089a1beadf427e8bbaa5fba10292fd208d6ce8208731c0e01"
        "f9e3e66e297df22d8562119662d52598608062e8c9f9975690e2857358403c3f"
        "a962");
    // The two salts and the initialization vector given here appear unchanged in the expected
    // bytes, right after the first two. Choosing them as counting sequences makes a field in the
    // wrong place easy to spot.
    EXPECT_EQ(RNCryptor::encrypt(plain, password, fromHexWithSpaces(QStringLiteral("0102030405060708")),
                                 fromHexWithSpaces(QStringLiteral("1112131415161718")),
                                 fromHexWithSpaces(QStringLiteral("202122232425262728292a2b2c2d2e2f"))),
              expected);
    EXPECT_EQ(RNCryptor::decrypt(expected, password), std::optional<QByteArray>(plain));
}

TEST(RNCryptor, RejectsTamperedWrongAndMalformedEnvelopes)
{
    // 100 bytes are padded to 112, so the envelope is a 34-byte header, 112 bytes of ciphertext
    // and a 32-byte HMAC, 178 in all. The positions changed below rely on this layout.
    const QByteArray plain = test::pseudoRandomBytes(100, 7);
    const QByteArray box = RNCryptor::encrypt(plain, QStringLiteral("secret"));
    // Shows first that the untouched envelope opens, so each refusal below comes from the change
    // made to it.
    ASSERT_EQ(RNCryptor::decrypt(box, QStringLiteral("secret")), std::optional<QByteArray>(plain));

    struct Case
    {
        const char *name;
        QByteArray envelope;
        QString password;
    };
    QByteArray flippedCipher = box;
    // Byte 40 lies past the 34-byte header and so within the ciphertext.
    flippedCipher[40] = char(flippedCipher[40] ^ 1);
    QByteArray flippedMac = box;
    flippedMac[box.size() - 1] = char(flippedMac[box.size() - 1] ^ 0x80);
    QByteArray flippedSalt = box;
    // Byte 3 follows the version and options bytes and belongs to the first salt, so a different
    // key would be derived.
    flippedSalt[3] = char(flippedSalt[3] ^ 1);
    QByteArray wrongVersion = box;
    wrongVersion[0] = 2;
    QByteArray keyForm = box;
    keyForm[1] = 0;
    const Case cases[] = {
        {"wrong password", box, QStringLiteral("Secret")},
        {"empty password", box, QString()},
        {"ciphertext changed", flippedCipher, QStringLiteral("secret")},
        {"HMAC changed", flippedMac, QStringLiteral("secret")},
        {"salt changed", flippedSalt, QStringLiteral("secret")},
        {"version 2", wrongVersion, QStringLiteral("secret")},
        {"key-form options", keyForm, QStringLiteral("secret")},
        {"one byte short", box.left(box.size() - 1), QStringLiteral("secret")},
        {"one block short", box.left(box.size() - 16), QStringLiteral("secret")},
        {"header only", box.left(34), QStringLiteral("secret")},
        {"empty", QByteArray(), QStringLiteral("secret")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RNCryptor::decrypt(c.envelope, c.password).has_value());
    }
}

TEST(RNCryptor, FreshSaltsMakeEveryEnvelopeDifferent)
{
    const QByteArray a = RNCryptor::encrypt("same", QStringLiteral("pw"));
    const QByteArray b = RNCryptor::encrypt("same", QStringLiteral("pw"));
    EXPECT_NE(a, b);
    // Nothing but the password is passed in, so the envelope itself must carry the random values
    // it was made with.
    EXPECT_EQ(RNCryptor::decrypt(b, QStringLiteral("pw")), std::optional<QByteArray>("same"));
}

} // namespace
} // namespace purgo
