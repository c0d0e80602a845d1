#include "engine/kb/store/DataDecompressor.h"

#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/RNCryptor.h"
#include "engine/kb/store/internal/DataLayout.h"
#include "engine/kb/store/internal/ZipMember.h"
#include "engine/kb/store/tests/StoreTestSupport.h"
#include "platform/TempDir.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

using test::pseudoRandomBytes;

TEST(DataChangeCommon, ByteHelpers)
{
    const std::pair<quint8, quint8> bits[] = {{0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01}, {0x0f, 0xf0},
                                              {0xa5, 0xa5}, {0x12, 0x48}, {0xff, 0xff}};
    for (const auto &[in, out] : bits)
        EXPECT_EQ(DataChangeCommon::reverseChar(in), out) << int(in);

    EXPECT_EQ(DataChangeCommon::hexStringFromData(QByteArray::fromHex("00ab7f10ff")), QStringLiteral("00AB7F10FF"));
    EXPECT_EQ(DataChangeCommon::innerFileName(), QStringLiteral("_"));

    QByteArray odd("abcde");
    DataChangeCommon::revertData(odd);
    EXPECT_EQ(odd, QByteArray("edcba"));
    QByteArray even("abcd");
    DataChangeCommon::revertData(even);
    EXPECT_EQ(even, QByteArray("dcba"));

    QByteArray target("x");
    DataChangeCommon::appendToData(target, 2, 10, QByteArray("abcdef"));
    EXPECT_EQ(target, QByteArray("xcdef"));
}

TEST(DataDecompressor, DataFromDataRanges)
{
    const QByteArray data("0123456789");
    struct Case
    {
        qsizetype start, length;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {0, 3, QByteArray("012")}, {7, 3, QByteArray("789")}, {10, 0, QByteArray()},
        {8, 3, std::nullopt},      {-1, 2, std::nullopt},     {11, 0, std::nullopt},
        {2, -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.length);
        EXPECT_EQ(DataDecompressor::dataFromData(data, c.start, c.length), c.expected);
    }
}

// Every remainder of the length by the slice count, and lengths around the stride.
TEST(DataDecompressor, ShakingIsUndoneExactly)
{
    for (qsizetype bodyLength = 0; bodyLength <= 64; ++bodyLength) {
        SCOPED_TRACE(bodyLength);
        const QByteArray archive = QByteArray("PK\x03\x04", 4) + pseudoRandomBytes(bodyLength, quint32(bodyLength + 1));
        const std::optional<QByteArray> shaken = DataCompressor::shakeZipData(archive);
        ASSERT_TRUE(shaken.has_value());
        EXPECT_EQ(shaken->size(), bodyLength);
        EXPECT_EQ(DataDecompressor::unshakeZipData(*shaken), std::optional<QByteArray>(archive));
        if (bodyLength >= 16) {
            EXPECT_NE(*shaken, archive.mid(4)) << "shaking must reorder the bytes";
        }
    }
    EXPECT_FALSE(DataCompressor::shakeZipData("not an archive").has_value());
}

TEST(DataDecompressor, KeyBytesCarryTheUpperCaseHexPassword)
{
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray plain = pseudoRandomBytes(1000, 3); // long layout
    const QByteArray shortPlain("short");                // short layout
    for (const QByteArray &p : {plain, shortPlain}) {
        const QByteArray envelope = RNCryptor::encrypt(p, QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        const std::optional<QByteArray> combined = internal::insertKeyBytes(envelope, key);
        ASSERT_TRUE(combined.has_value());
        EXPECT_EQ(combined->size(), envelope.size() + 16);
        EXPECT_EQ(DataDecompressor::decodeData(*combined), std::optional<QByteArray>(p));

        const QByteArray lowerCase = RNCryptor::encrypt(p, QStringLiteral("00112233445566778899aabbccddeeff"));
        EXPECT_FALSE(DataDecompressor::decodeData(*internal::insertKeyBytes(lowerCase, key)).has_value());
    }
    // One layout for each side of the threshold, and the split gives both parts back.
    for (const qsizetype size : {internal::KeyLayoutThreshold - 17, internal::KeyLayoutThreshold - 16}) {
        const QByteArray envelope = pseudoRandomBytes(size, 9);
        const auto combined = internal::insertKeyBytes(envelope, key);
        ASSERT_TRUE(combined.has_value());
        const auto parts = internal::splitKeyBytes(*combined);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->key, key);
        EXPECT_EQ(parts->envelope, envelope);
    }
}

TEST(DataDecompressor, ShortInputsGiveNothing)
{
    EXPECT_FALSE(DataDecompressor::decodeData(QByteArray(15, 'x')).has_value());
    EXPECT_FALSE(DataDecompressor::decodeData(QByteArray(16, 'x')).has_value());
    EXPECT_FALSE(DataDecompressor::decodeData(QByteArray()).has_value());
    EXPECT_FALSE(DataDecompressor::unzippedData(QByteArray()).has_value());
}

TEST(DataDecompressor, RoundTripsDocumentsOfEverySize)
{
    const QByteArray text = QStringLiteral("<base><rules><rule p=\"~/Library/Caches\"/></rules></base>\n"
                                           "Ünïcödé & \"quotes\" $HOME `x` \\ ../")
                                .toUtf8();
    const QByteArray documents[] = {QByteArray(), QByteArray("x"), text, pseudoRandomBytes(5000, 11),
                                    pseudoRandomBytes(300000, 12), text.repeated(2000)};
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.size());
        const std::optional<QByteArray> stored = DataCompressor::compressData(document);
        ASSERT_TRUE(stored.has_value());
        EXPECT_FALSE(stored->contains("PK\x03\x04")) << "the outer archive must not show its signature";
        if (document.size() > 40) {
            EXPECT_FALSE(stored->contains(document.left(32)));
        }
        EXPECT_EQ(DataDecompressor::decompressData(*stored), std::optional<QByteArray>(document));
    }
}

TEST(DataDecompressor, DecodesOnSeveralThreadsAtOnce)
{
    const QByteArray documents[] = {pseudoRandomBytes(20000, 31), pseudoRandomBytes(300, 32)};
    const QByteArray stored[] = {*DataCompressor::compressData(documents[0]), *DataCompressor::compressData(documents[1])};
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                if (DataDecompressor::decompressData(stored[(t + i) % 2]) == documents[(t + i) % 2])
                    ++good;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 12);
}

TEST(DataDecompressor, OnlyTheMemberNamedUnderscoreCounts)
{
    const auto other = internal::writeZipMember(QStringLiteral("other"), "payload");
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(DataDecompressor::unzippedData(*other).has_value());
    EXPECT_EQ(internal::readZipMember(*other, QStringLiteral("other")), std::optional<QByteArray>("payload"));

    // A whole file whose inner archive names its member otherwise.
    const auto inner = DataCompressor::shakeZipData(*other);
    const auto envelope = DataCompressor::encodeData(*inner);
    const auto outer = DataCompressor::shakeZipData(*DataCompressor::zippedData(*envelope));
    ASSERT_TRUE(outer.has_value());
    EXPECT_FALSE(DataDecompressor::decompressData(*outer).has_value());
}

TEST(DataDecompressor, MembersAreFoundByTheirUtf8NameInAnyLocale)
{
    const auto archive = internal::writeZipMember(QStringLiteral("Übersicht"), "payload");
    ASSERT_TRUE(archive.has_value());
    const test::CLocaleScope cLocale;
    EXPECT_EQ(internal::readZipMember(*archive, QStringLiteral("Übersicht")), std::optional<QByteArray>("payload"));
    EXPECT_EQ(internal::writeZipMember(QStringLiteral("Übersicht"), "payload"), archive);
}

TEST(DataDecompressor, OversizedMemberIsRefused)
{
    const QByteArray big(100000, 'a'); // compresses to little: the stated size decides
    const auto archive = internal::writeZipMember(QStringLiteral("_"), big);
    ASSERT_TRUE(archive.has_value());
    EXPECT_LT(archive->size(), 2000);
    EXPECT_FALSE(internal::readZipMember(*archive, QStringLiteral("_"), 99999).has_value());
    EXPECT_EQ(internal::readZipMember(*archive, QStringLiteral("_"), 100000), std::optional<QByteArray>(big));
}

/// Points the temporary folders at an empty private folder for the life of the object.
class TempFoldersWatch
{
public:
    TempFoldersWatch()
    {
        m_saved = {{"TMPDIR", qgetenv("TMPDIR")}, {"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")}};
        m_path = m_root.path() + QStringLiteral("/tmp");
        QDir().mkpath(m_path);
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("TMPDIR", QFile::encodeName(m_path));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_path));
        platform::TempDir::reset();
    }
    ~TempFoldersWatch()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        platform::TempDir::reset();
    }
    [[nodiscard]] QStringList leftovers() const
    {
        return QDir(m_path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private:
    QTemporaryDir m_root;
    QString m_path;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

TEST(DataDecompressor, DamagedFilesGiveNothingAndLeaveNoFiles)
{
    const QByteArray document = pseudoRandomBytes(4000, 21);
    const std::optional<QByteArray> stored = DataCompressor::compressData(document);
    ASSERT_TRUE(stored.has_value());
    const qsizetype n = stored->size();

    struct Case
    {
        QString name;
        QByteArray data;
    };
    QList<Case> broken = {
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("15 bytes"), stored->left(15)},
        {QStringLiteral("random"), pseudoRandomBytes(n, 5)},
        {QStringLiteral("a plain archive"), *internal::writeZipMember(QStringLiteral("_"), document)},
        {QStringLiteral("the signature alone"), QByteArray("PK\x03\x04", 4)},
    };
    for (const qsizetype length : {qsizetype(16), n / 2, n - 1, n - 22})
        broken.append({QStringLiteral("truncated to %1").arg(length), stored->left(length)});
    QList<Case> flipped;
    for (const qsizetype at : {qsizetype(0), qsizetype(7), n / 3, n / 2, n - 30, n - 1}) {
        QByteArray bytes = *stored;
        bytes[at] = char(bytes[at] ^ 0x10);
        flipped.append({QStringLiteral("bit flipped at %1").arg(at), bytes});
    }
    flipped.append({QStringLiteral("one byte more"), *stored + 'x'});

    TempFoldersWatch watch;
    for (const Case &c : broken) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_FALSE(DataDecompressor::decompressData(c.data).has_value());
    }
    for (const Case &c : flipped) {
        SCOPED_TRACE(c.name.toStdString());
        // A flip in the outer archive's slack (a time stamp, an unused field) may leave the
        // content intact; then the result must be the true document, never a changed one.
        if (const std::optional<QByteArray> decoded = DataDecompressor::decompressData(c.data)) {
            EXPECT_EQ(*decoded, document);
        }
    }
    EXPECT_TRUE(watch.leftovers().isEmpty()) << watch.leftovers().join(QStringLiteral(", ")).toStdString();
}

TEST(DataDecompressor, TheBuildEnciphersPlainSources)
{
    const QByteArray plain = test::readFile(QStringLiteral(PURGO_KBSTORE_PLAIN_SAMPLE));
    const QByteArray packed = test::readFile(QStringLiteral(PURGO_KBSTORE_PACKED_SAMPLE));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(packed.contains("com.example.sample"));
    EXPECT_EQ(DataDecompressor::decompressData(packed), std::optional<QByteArray>(plain));
}

using test::runTool;

TEST(KbPackTool, PackRoundTripsWithHostileNames)
{
    QTemporaryDir dir;
    int i = 0;
    for (const QString &name : test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString safe = QString(name).replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString plainPath = dir.filePath(QStringLiteral("in-%1-%2").arg(i).arg(safe));
        const QString packedPath = dir.filePath(QStringLiteral("out-%1-%2.cer").arg(i).arg(safe));
        ++i;
        const QByteArray document = pseudoRandomBytes(700 + i * 97, quint32(i));
        test::writeFile(plainPath, document);
        ASSERT_EQ(runTool({QStringLiteral("pack"), plainPath, packedPath}), 0);
        EXPECT_EQ(DataDecompressor::decompressData(test::readFile(packedPath)), std::optional<QByteArray>(document));
    }
    EXPECT_NE(runTool({QStringLiteral("pack"), dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("x"))}), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    EXPECT_EQ(runTool({QStringLiteral("unknown")}), 2);
}

} // namespace
} // namespace purgo
