/*
 * Checks how rule files are verified against a detached signature, using keys and signatures made
 * by the command-line tool, so tool and library are tested for agreement. The fixture makes a key
 * pair and a small rule file for each test; a test signs that file, changes the file, the
 * signature or the key, and expects verification to refuse the result. The signature is kept as
 * raw bytes in a ".sig" file beside the rule file. The key is named by path or, when no path is
 * given, taken from the app bundle.
 */
#include "engine/kb/store/RuleFileSignature.h"

#include "engine/kb/store/tests/StoreTestSupport.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace purgo {
namespace {

using test::runTool;

class RuleFileSignatureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_private = m_dir.filePath(QStringLiteral("private.pem"));
        m_publicPem = m_dir.filePath(QStringLiteral("public.pem"));
        m_publicRaw = m_dir.filePath(QStringLiteral("public.raw"));
        // The tool's exit status comes back as the result, 0 meaning success. The second call
        // derives the raw form from the same private key, so both public files describe one key.
        ASSERT_EQ(runTool({QStringLiteral("genkey"), m_private, m_publicPem}), 0);
        ASSERT_EQ(runTool({QStringLiteral("pubkey"), m_private, m_publicRaw, QStringLiteral("--raw")}), 0);
        m_rule = m_dir.filePath(QStringLiteral("auth.cer"));
        test::writeFile(m_rule, QByteArray("enciphered rule file bytes"));
    }
    // The bundle path is global to the process; clearing it keeps the bundle made by one test out
    // of the next.
    void TearDown() override { platform::Bundle::setMainBundlePath({}); }

    /// Signs `file` with the tool and stores the raw signature as "<file>.sig".
    void signBeside(const QString &file)
    {
        QByteArray text;
        // The tool prints the signature as Base64 text, which is trimmed and decoded because the
        // file beside the rule holds raw bytes. A failing assertion here leaves only this helper,
        // so the calling test carries on without a new signature.
        ASSERT_EQ(runTool({QStringLiteral("sign"), m_private, file}, &text), 0);
        test::writeFile(file + QStringLiteral(".sig"), QByteArray::fromBase64(text.trimmed()));
    }

    QTemporaryDir m_dir;
    QString m_private, m_publicPem, m_publicRaw, m_rule;
};

TEST_F(RuleFileSignatureTest, KeysWrittenByTheTool)
{
    EXPECT_EQ(platform::FileSystem::mode(m_private), 0600u);
    EXPECT_EQ(platform::FileSystem::mode(m_publicPem), 0444u) << "the trusted key is read-only";
    EXPECT_TRUE(test::readFile(m_publicPem).startsWith("-----BEGIN PUBLIC KEY-----"));
    const auto pem = RuleFileSignature::readPublicKey(m_publicPem);
    const auto raw = RuleFileSignature::readPublicKey(m_publicRaw);
    ASSERT_TRUE(pem.ok());
    ASSERT_TRUE(raw.ok());
    // Both encodings must load as the same 32-byte key, so either file can be handed to the
    // verifier.
    EXPECT_EQ(*pem, *raw);
    EXPECT_EQ(raw->size(), 32);
    // A private key is never overwritten.
    EXPECT_NE(runTool({QStringLiteral("genkey"), m_private}), 0);
    // A public key file cannot stand in where a private key is needed.
    EXPECT_NE(runTool({QStringLiteral("sign"), m_publicPem, m_rule}), 0);
}

TEST_F(RuleFileSignatureTest, VerifiesOnlyTheSignedBytesWithTheRightKey)
{
    signBeside(m_rule);
    EXPECT_TRUE(RuleFileSignature::readVerifiedRuleFile(m_rule, m_publicPem).has_value());
    EXPECT_EQ(RuleFileSignature::readVerifiedRuleFile(m_rule, m_publicRaw), std::optional<QByteArray>("enciphered rule file bytes"));

    const QString otherPrivate = m_dir.filePath(QStringLiteral("other.pem"));
    const QString otherPublic = m_dir.filePath(QStringLiteral("other-public.pem"));
    ASSERT_EQ(runTool({QStringLiteral("genkey"), otherPrivate, otherPublic}), 0);
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule, otherPublic).has_value());

    // Kept in memory because the loop overwrites both files. Each round writes the two afresh, so
    // no case depends on the one before.
    const QByteArray signature = test::readFile(m_rule + QStringLiteral(".sig"));
    struct Case
    {
        const char *name;
        QByteArray data;
        QByteArray signature;
    };
    QByteArray flipped = signature;
    flipped[10] = char(flipped[10] ^ 1);
    const Case cases[] = {
        {"swapped file", "another rule file", signature},
        {"one byte appended", "enciphered rule file bytes!", signature},
        {"changed signature", "enciphered rule file bytes", flipped},
        {"short signature", "enciphered rule file bytes", signature.left(63)},
        {"long signature", "enciphered rule file bytes", signature + 'x'},
        {"empty signature", "enciphered rule file bytes", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(m_rule, c.data);
        test::writeFile(m_rule + QStringLiteral(".sig"), c.signature);
        EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule, m_publicPem).has_value());
    }
    // The signature file is gone altogether here, which is a different case from the empty one
    // above.
    QFile::remove(m_rule + QStringLiteral(".sig"));
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule, m_publicPem).has_value());

    // A pipe in the file's place is refused at once instead of blocking the reader.
    test::writeFile(m_rule, "enciphered rule file bytes");
    // The loop left wrong bytes behind, so the file is written and signed again. With a good
    // signature beside it, the pipe is what has to be refused.
    signBeside(m_rule);
    ASSERT_TRUE(QFile::remove(m_rule));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader without a check would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_rule).constData(), 0600), 0);
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule, m_publicPem).has_value());
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule, m_dir.filePath(QStringLiteral("no-key"))).has_value());
}

TEST_F(RuleFileSignatureTest, ASmallRuleFileIsReadInAFewMegabytes)
{
    // The reads take what the files hold, never their limits (64 MiB for a rule file) up front.
    signBeside(m_rule);
    // The ceiling of 16 MiB lies well below the 64 MiB limit, so a reader that reserved its whole
    // limit up front would run out of memory, while the few bytes of this file fit easily.
    const int status = test::runWithinAddressSpace(16 * 1024 * 1024, [&] {
        return RuleFileSignature::readVerifiedRuleFile(m_rule, m_publicPem) == QByteArray("enciphered rule file bytes");
    });
    if (status < 0)
        GTEST_SKIP() << "no ceiling on the address space under a sanitizer";
    EXPECT_EQ(status, 0) << "1: wrong answer, 2: out of memory, 3: died";
}

TEST_F(RuleFileSignatureTest, DownloadedFileIsCheckedWithTheBundledKey)
{
    const QString bundle = m_dir.filePath(QStringLiteral("Purgo.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.quillory.Purgo-Tri</string></dict></plist>\n"));
    platform::Bundle::setMainBundlePath(bundle);
    signBeside(m_rule);
    // The signature beside the file is good, so the refusal comes from the key alone; once the key
    // is copied in, the same call succeeds.
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule).has_value()) << "no key in the bundle: nothing is trusted";

    ASSERT_TRUE(QFile::copy(m_publicPem, bundle + QStringLiteral("/Contents/Resources/kb-signing-public.pem")));
    EXPECT_TRUE(RuleFileSignature::readVerifiedRuleFile(m_rule).has_value());
    // Changes the file after it has passed once, leaving the signature as it was. The next call
    // must notice, so an earlier success may not be remembered.
    test::writeFile(m_rule, "swapped by another process");
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(m_rule).has_value());
    EXPECT_FALSE(RuleFileSignature::readVerifiedRuleFile(QString()).has_value());
}

TEST(RuleFileSignatureKeys, MalformedKeyFilesAreRefused)
{
    QTemporaryDir dir;
    // 31 and 33 lie on either side of the 32 bytes of a raw key, and the broken PEM has proper
    // first and last lines around a body that does not decode. The names also serve as file names,
    // so they must stay free of slashes.
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"31 raw bytes", QByteArray(31, 'k')},
        {"33 raw bytes", QByteArray(33, 'k')},
        {"broken PEM", "-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n"},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        test::writeFile(path, c.content);
        EXPECT_FALSE(RuleFileSignature::readPublicKey(path).ok());
    }
}

} // namespace
} // namespace purgo
