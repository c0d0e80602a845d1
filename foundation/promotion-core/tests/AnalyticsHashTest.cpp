/*
 * Checks the MD5 text helper and the anonymous identifier against known digests and against
 * md5Of(), which hashes raw bytes through Qt directly.
 */
#include "foundation/promotion-core/AnalyticsHash.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

namespace purgo {
namespace {

QString md5Of(const char *text)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Md5).toHex());
}

TEST(AnalyticsHash, Md5HexStringOfKnownTexts)
{
    EXPECT_EQ(md5HexString(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5HexString(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // UTF-8 bytes, not UTF-16 or Latin-1.
    EXPECT_EQ(md5HexString(QStringLiteral("é")), md5Of("\xc3\xa9"));
    // A lone surrogate cannot be encoded.
    EXPECT_FALSE(md5HexString(QString(QChar(0xD800))).has_value());
    // A lone surrogate after valid text fails the whole string; no digest of the valid part comes
    // back.
    EXPECT_FALSE(md5HexString(QStringLiteral("a") + QChar(0xDC00)).has_value());
}

TEST(AnalyticsHash, AnonymousIdentifierHashesTheRearrangedText)
{
    struct Row { const char *identifier; const char *hashed; };
    // The hashed text is the identifier without hyphens, rearranged as last five characters,
    // middle, first five. Below ten characters the two ends overlap, so ABCDEFGH gives DEFGH +
    // ABCDE; below five each end is the whole text, so ABC gives ABCABC.
    const Row rows[] = {
        {"ABCDE-FGHIJ-KLMNO", "KLMNOFGHIJABCDE"},
        {"ABC", "ABCABC"},
        {"", ""},
        {"ABCDEFGHIJ", "FGHIJABCDE"},
        {"ABCDEFGH", "DEFGHABCDE"},
        {"12345678-9ABC-DEF0-1234-56789ABCDEF0",
         "CDEF0" "6789ABCDEF0123456789AB" "12345"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(makeAnonymousIdentifier(QString::fromLatin1(row.identifier)), md5Of(row.hashed));
    }
}

} // namespace
} // namespace purgo
