#include "platform/HardwareId.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using purgo::platform::HardwareId;

namespace {

TEST(HardwareId, DerivesAStableUuidPerApplicationWithoutShowingTheMachineId)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("machine-id"));
    const QByteArray machineId = "0123456789abcdef0123456789abcdef";
    purgo::test::writeFile(path, machineId + "\n");

    const auto first = HardwareId::applicationSpecificId(path, "com.quillory.Purgo");
    ASSERT_TRUE(first.has_value());
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(*first).hasMatch()) << first->toStdString();
    EXPECT_EQ(HardwareId::applicationSpecificId(path, "com.quillory.Purgo"), first);

    const QString raw = QString::fromLatin1(machineId).toUpper();
    QString compact = *first;
    compact.remove(QLatin1Char('-'));
    EXPECT_NE(compact, raw);
    EXPECT_FALSE(compact.contains(raw.left(8)));

    const auto other = HardwareId::applicationSpecificId(path, "org.example.other");
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *first);
}

TEST(HardwareId, UnusableMachineIdsGiveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"too short", "0123456789abcdef"},
        {"not hexadecimal", "0123456789abcdef0123456789abcdeg"},
        {"all zeros", "00000000000000000000000000000000"},
        {"uuid with dashes", "01234567-89ab-cdef-0123-456789abcdef"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        purgo::test::writeFile(path, row.content);
        EXPECT_FALSE(HardwareId::applicationSpecificId(path, "com.quillory.Purgo").has_value());
    }
    EXPECT_FALSE(HardwareId::applicationSpecificId(dir.filePath(QStringLiteral("missing")), "x").has_value());
}

} // namespace
