#include "app/shell/core/ShellSettings.h"

#include "promotion/core/tests/DefaultsFixture.h"

namespace purgo {
namespace {

using ShellSettingsTest = test::DefaultsFixture;

TEST_F(ShellSettingsTest, SortKindsOutsideTheValidSetReadAsTwoAndAreNotStored)
{
    const auto standard = platform::UserDefaults::standard();
    struct Row
    {
        const char *name;
        QVariant stored;
        int expected;
    };
    const std::vector<Row> rows = {
        {"absent", {}, 2},       {"valid 0", qint64(0), 0}, {"valid 11", qint64(11), 11}, {"7", qint64(7), 2},
        {"12", qint64(12), 2},   {"-1", qint64(-1), 2},     {"text", QStringLiteral("3"), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        standard->set(QStringLiteral("KEY_appsSortType_1"), row.stored);
        standard->set(QStringLiteral("KEY_appsSortType_remains"), row.stored);
        EXPECT_EQ(ShellSettings::appsSortType(), row.expected);
        EXPECT_EQ(ShellSettings::remainsSortType(), row.expected);
    }

    ShellSettings::setAppsSortType(5);
    ShellSettings::setAppsSortType(7);
    ShellSettings::setAppsSortType(12);
    ShellSettings::setRemainsSortType(-3);
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_appsSortType_1")).toLongLong(), 5);
    EXPECT_EQ(ShellSettings::appsSortType(), 5);
    EXPECT_EQ(ShellSettings::remainsSortType(), 2);
}

} // namespace
} // namespace purgo
