#include "foundation/preferences/WrongRemoteVersionChecker.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

namespace purgo {
namespace {

using WrongRemoteVersionCheckerTest = test::DefaultsFixture;
using Checker = WrongRemoteVersionChecker;

TEST_F(WrongRemoteVersionCheckerTest, OnlyTheRecordedTextIsSuppressed)
{
    const QString app = QStringLiteral("com.vendor.Tool");
    EXPECT_TRUE(Checker::isAllowedVersion(app, QStringLiteral("2.0")));

    Checker::recordWrongVersion(app, QStringLiteral("2.0 (Beta)"));
    EXPECT_EQ(standardFile().value(QStringLiteral("WrongRemoteVersion.com.vendor.Tool")).toString(),
              QStringLiteral("2.0 (Beta)"));
    EXPECT_FALSE(Checker::isAllowedVersion(app, QStringLiteral("2.0 (Beta)")));
    EXPECT_TRUE(Checker::isAllowedVersion(app, QStringLiteral("2.0 (beta)"))) << "case-sensitive";
    EXPECT_TRUE(Checker::isAllowedVersion(app, QStringLiteral("1.9")));
    EXPECT_TRUE(Checker::isAllowedVersion(app, QStringLiteral("2.1")));
    EXPECT_TRUE(Checker::isAllowedVersion(QStringLiteral("com.vendor.Other"), QStringLiteral("2.0 (Beta)")));
    EXPECT_TRUE(Checker::isAllowedVersion(std::nullopt, QStringLiteral("2.0 (Beta)")));

    Checker::recordWrongVersion(app, QStringLiteral("2.1"));
    EXPECT_TRUE(Checker::isAllowedVersion(app, QStringLiteral("2.0 (Beta)")));
    EXPECT_FALSE(Checker::isAllowedVersion(app, QStringLiteral("2.1")));
}

TEST_F(WrongRemoteVersionCheckerTest, CanonicalEquivalenceAndOddIdentifiers)
{
    // "é" precomposed and decomposed are the same text.
    Checker::recordWrongVersion(QStringLiteral("app"), QStringLiteral("caf\u00e9"));
    EXPECT_FALSE(Checker::isAllowedVersion(QStringLiteral("app"), QStringLiteral("cafe\u0301")));

    Checker::recordWrongVersion(QString(), QStringLiteral("1"));
    EXPECT_TRUE(standardFile().contains(QStringLiteral("WrongRemoteVersion.")));
    EXPECT_FALSE(Checker::isAllowedVersion(QString(), QStringLiteral("1")));

    // A crafted identifier stays inside the record prefix and cannot touch another setting.
    platform::UserDefaults::standard()->set(QStringLiteral("KEY_NeedLaunchHelperOnStart"), true);
    Checker::recordWrongVersion(QStringLiteral("x\nKEY_NeedLaunchHelperOnStart"), QStringLiteral("1"));
    Checker::recordWrongVersion(QStringLiteral("../KEY_NeedLaunchHelperOnStart"), QStringLiteral("1"));
    EXPECT_EQ(standardFile().value(QStringLiteral("KEY_NeedLaunchHelperOnStart")), QVariant(true));

    // A record that is not a string is no record.
    platform::UserDefaults::standard()->set(QStringLiteral("WrongRemoteVersion.num"), 3);
    EXPECT_TRUE(Checker::isAllowedVersion(QStringLiteral("num"), QStringLiteral("3")));
}

} // namespace
} // namespace purgo
