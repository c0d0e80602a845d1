#include "app/shell/wiring/DataDecoderAdapter.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QProcess>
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

    QProcess tool;
    tool.start(QStringLiteral(PURGO_KB_PACK_TOOL), {QStringLiteral("pack"), plainPath, packedPath});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
    const QByteArray packed = test::readFile(packedPath);
    ASSERT_FALSE(packed.contains("return"));

    const IDataDecoderPtr decoder = makeDataDecoder();
    EXPECT_EQ(decoder->decompressData(packed), std::optional<QByteArray>(plain));
    EXPECT_FALSE(decoder->decompressData(plain).has_value());
}

} // namespace
} // namespace purgo
