/*
 * Checks how prefixes are taken off bundle identifiers: a table of inputs with exact results, two
 * related functions that go further than the table, and the record kept of each change. The
 * recording test works on process-wide state, the status reporter and the shared ChangedBundleIds.
 */
#include "engine/kb/domains/BundleIdentifierStrings.h"

#include "engine/files/ChangedBundleIds.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::BundleIdentifierStrings;

TEST(BundleIdentifierStringsTest, NormalisationTable)
{
    struct Row
    {
        const char *name;
        QString input;
        QString expected;
    };
    // Neighbouring rows differ in one condition. "0123456789.com.Example" loses its first part and
    // "0123456789.com.example" keeps it, so a capital letter anywhere in the text counts. The two
    // rows with both prefixes fix the order: the team part goes first, then the group prefix, so a
    // team part behind "group." stays.
    const Row rows[] = {
        {"team identifier", QStringLiteral("A1B2C3D4E5.com.example.app"), QStringLiteral("com.example.app")},
        {"no digit anywhere", QStringLiteral("ABCDEFGHIJ.com.example.app"), QStringLiteral("ABCDEFGHIJ.com.example.app")},
        {"digits with an upper-case letter later", QStringLiteral("0123456789.com.Example"), QStringLiteral("com.Example")},
        {"digits without an upper-case letter", QStringLiteral("0123456789.com.example"), QStringLiteral("0123456789.com.example")},
        {"two components", QStringLiteral("A1B2C3D4E5.app"), QStringLiteral("A1B2C3D4E5.app")},
        {"leading dots dropped", QStringLiteral("A1B2C3D4E5..com.example"), QStringLiteral("com.example")},
        {"nine characters", QStringLiteral("A1B2C3D4E.com.example.app"), QStringLiteral("A1B2C3D4E.com.example.app")},
        {"lower-case letter in the team part", QStringLiteral("A1B2C3D4e5.com.example.app"), QStringLiteral("A1B2C3D4e5.com.example.app")},
        {"build variable", QStringLiteral("$(TeamIdentifierPrefix)com.example"), QStringLiteral("com.example")},
        {"build variable with dot", QStringLiteral("$(teamidentifierprefix).com.example"), QStringLiteral("com.example")},
        {"group prefix", QStringLiteral("group.com.example.shared"), QStringLiteral("com.example.shared")},
        {"upper-case group prefix", QStringLiteral("GROUP.com.example"), QStringLiteral("com.example")},
        {"mixed-case group prefix", QStringLiteral("Group.com.example"), QStringLiteral("Group.com.example")},
        {"team identifier then group", QStringLiteral("A1B2C3D4E5.group.com.example"), QStringLiteral("com.example")},
        {"group then team identifier", QStringLiteral("group.A1B2C3D4E5.com.example"), QStringLiteral("A1B2C3D4E5.com.example")},
        {"plain", QStringLiteral("com.example.app"), QStringLiteral("com.example.app")},
        {"empty", QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(appropriateBundleIdentifierByHandlingGroupPrefix(row.input), row.expected);
    }
    // With `true` as second argument the two-component text that the table expects unchanged is
    // stripped.
    EXPECT_EQ(strippingTeamIdentifierPrefix(QStringLiteral("A1B2C3D4E5.app"), true), QStringLiteral("app"));
    // For comparison the team part behind "group." goes too, and the rest is lower-cased.
    EXPECT_EQ(comparableApplicationIdentifier(QStringLiteral("group.A1B2C3D4E5.Com.Example")), QStringLiteral("com.example"));
}

TEST(BundleIdentifierStringsTest, RecordsOnlyChangedIdentifiers)
{
    QStringList lines;
    setStatusReporter([&](const QString &line) { lines << line; });
    (void)appropriateBundleIdentifierByHandlingGroupPrefix(QStringLiteral("Z9Y8X7W6V5.org.recorded.app"));
    (void)appropriateBundleIdentifierByHandlingGroupPrefix(QStringLiteral("org.unchanged.app"));
    // The reporter refers to the local `lines`, so it must be taken out before the test ends.
    setStatusReporter({});
    // Two calls, one line: an identifier that stays the same is not reported.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Change bundle. Old: Z9Y8X7W6V5.org.recorded.app, new: org.recorded.app")});
    // The table does not use this identifier, so its rows cannot have made the entry. Lookup goes
    // from the new text to the old one.
    EXPECT_EQ(ChangedBundleIds::shared().oldIdFor(QStringLiteral("org.recorded.app")), QStringLiteral("Z9Y8X7W6V5.org.recorded.app"));
    EXPECT_FALSE(ChangedBundleIds::shared().arrayChangedBundleIds().contains(QStringLiteral("org.unchanged.app")));
}
