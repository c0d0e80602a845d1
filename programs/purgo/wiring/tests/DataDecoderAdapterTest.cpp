/*
 * Packs a short text with the build's command-line tool, then checks that the decoder gives back
 * the same bytes and gives no value for text that was never packed.
 */
#include "programs/purgo/wiring/DataDecoderAdapter.h"

#include "platform/ProcessRunner.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

TEST(DataDecoderAdapter, DecodesWhatTheBuildToolEnciphers)
{
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.txt"));
    const QString packedPath = dir.filePath(QStringLiteral("packed.cer"));
    const QByteArray plain("on run argv\n  return \"ok\"\nend run\n");
    test::writeFile(plainPath, plain);

    platform::ProcessOptions options;
    options.timeout = std::chrono::seconds(60);
    const platform::ProcessResult tool =
        platform::ProcessRunner::run(QStringLiteral(PURGO_KB_PACK_TOOL), {QStringLiteral("pack"), plainPath, packedPath}, options);
    ASSERT_TRUE(tool.succeeded()) << tool.standardError.toStdString();
    const QByteArray packed = test::readFile(packedPath);
    // The plain text contains "return", so its absence shows that the tool did not simply copy the
    // file.
    ASSERT_FALSE(packed.contains("return"));

    const IDataDecoderPtr decoder = makeDataDecoder();
    EXPECT_EQ(decoder->decompressData(packed), std::optional<QByteArray>(plain));
    // Unpacked input must yield an empty optional, not the input passed through.
    EXPECT_FALSE(decoder->decompressData(plain).has_value());
}

} // namespace
} // namespace purgo
