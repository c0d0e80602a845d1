#include "engine/apps/BundleIdentifierNames.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace purgo;

TEST(BundleIdentifierNamesTest, DeveloperNameDropsTheLongestCommonPrefix)
{
    // The knowledge base's common domains of this table.
    const QSet<QString> common{"bi:com", "bi:org", "bi:com.doruzo", "bi:com.xunlei", "bi:cookies", "bi:net",
                               "bi:net.shared"};
    std::vector<QString> asked;
    const CommonDomainTest isCommon = [&](const DomainIdentifier &identifier) {
        asked.push_back(identifier.uniqueIdentifier());
        return common.contains(identifier.uniqueIdentifier());
    };
    struct Row
    {
        const char *identifier;
        const char *expected;
    };
    const Row rows[] = {
        {"Solitaire", "solitaire"},                          // nothing common
        {"com.Vendor.App", "vendor.app"},                   // the first part alone is common
        {"org.example.tool.helper", "example.tool.helper"},
        {"net.shared.Sync", "sync"},                         // two parts are common
        {"net.shared", "net.shared"},                        // every part is common
        {"com", "com"},
        {"com.doruzo.cleaner", "doruzo.cleaner"},            // vendor prefixes keep the vendor
        {"com.xunlei.Thunder", "xunlei.thunder"},
        {"cookies.example.site", "cookies.example.site"},    // "cookies" gives the whole identifier
        {"example.com.app", "example.com.app"},              // only leading parts count
        {"com..double", ".double"},                          // empty parts are skipped when matching
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(developerNameFromBundleIdentifier(QString::fromUtf8(row.identifier), isCommon), QString::fromUtf8(row.expected));
    }
    // The search stops at the first part that is not common.
    asked.clear();
    (void)developerNameFromBundleIdentifier("com.vendor.com.more", isCommon);
    EXPECT_EQ(asked, (std::vector<QString>{"bi:com", "bi:com.vendor"}));
}

TEST(BundleIdentifierNamesTest, CapitalisesOnlyTextsWithoutDots)
{
    struct Row
    {
        QString text;
        QString expected;
    };
    const Row rows[] = {{"vendor", "Vendor"},       {"vendor.app", "vendor.app"}, {"éclair", "Éclair"},
                        {"", ""},                   {"x", "X"},                   {"already Big", "Already Big"},
                        {"1password", "1password"}, {QString::fromUcs4(U"\U00010428abc"), QString::fromUcs4(U"\U00010400abc")}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(capitalizedFirstLetterUnlessDotted(row.text), row.expected);
    }
}
