// The feed resolver's item conditions, over appcast items as XML and as property dictionaries,
// and the skipped channels.
#include "engine/updates-core/FeedResolvers.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Condition = SparkleUpdateItemCondition;

// The path has two steps: the enclosure, then a name inside it. In XML items that last name is
// matched against an attribute or child element, in property dictionaries against a key of the
// nested map.
const Condition moduleIsFull{{QStringLiteral("enclosure"), QStringLiteral("teamviewer:module")}, Condition::Type::equal, QStringLiteral("full")};
const Condition shortVersionWithoutBeta{
    {QStringLiteral("enclosure"), QStringLiteral("sparkle:shortVersionString")}, Condition::Type::notContains, QStringLiteral("beta")};
const Condition architectureArm{
    {QStringLiteral("enclosure"), QStringLiteral("sparkle:architectures")}, Condition::Type::equal, QStringLiteral("arm64")};
// A path of one step judges the text of a direct child of the item, so no enclosure is involved.
const Condition titleIsStable{{QStringLiteral("title")}, Condition::Type::equal, QStringLiteral("Stable")};

// A failed parse is reported together with the item's text, but EXPECT does not stop the helper,
// so the validator then runs on whatever element is left.
bool xmlItemPasses(const QList<Condition> &conditions, const char *itemXml)
{
    // The document owns the tree and the element passed on is only a handle into it, so it has to
    // stay alive until the validator has returned.
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(itemXml)) << itemXml;
    return SUFeedURLResolver::validateSparkleUpdateXMLItem(conditions, document.document_element());
}

// A condition can reject an item only when its path leads to a value. A missing enclosure, a
// missing attribute, an unusable path step or an empty path lets the item pass, while an attribute
// that is present but empty is a value and is compared.
TEST(FeedConditionsTest, XmlItemsAreJudgedByTheirEnclosureOrChildElements)
{
    struct Row
    {
        const char *name;
        Condition condition;
        const char *item;
        bool passes;
    };
    // Names are compared as written, prefix included: "ns0:architectures" is not found by a path
    // to "sparkle:architectures", so its "x86_64" is never compared. An equal condition takes the
    // whole text, hence "arm64 x86_64" fails. Text and CDATA pieces are joined first, "Sta" and
    // "ble" giving "Stable". In the row with both, the child's 5 passes where the attribute's 7
    // would have failed.
    const Row rows[] = {
        {"module full", moduleIsFull, R"(<item><enclosure teamviewer:module="full"/></item>)", true},
        {"module host", moduleIsFull, R"(<item><enclosure teamviewer:module="host"/></item>)", false},
        {"module empty differs from full", moduleIsFull, R"(<item><enclosure teamviewer:module=""/></item>)", false},
        {"no enclosure: condition ignored", moduleIsFull, R"(<item><title>x</title></item>)", true},
        {"enclosure without the attribute: ignored", moduleIsFull, R"(<item><enclosure url="u"/></item>)", true},
        {"architecture exactly arm64", architectureArm, R"(<item><enclosure sparkle:architectures="arm64"/></item>)", true},
        {"several architectures", architectureArm, R"(<item><enclosure sparkle:architectures="arm64 x86_64"/></item>)", false},
        {"another prefix is another name", architectureArm, R"(<item><enclosure ns0:architectures="x86_64"/></item>)", true},
        {"beta in short version", shortVersionWithoutBeta, R"(<item><enclosure sparkle:shortVersionString="2.0beta1"/></item>)", false},
        {"Beta is another text", shortVersionWithoutBeta, R"(<item><enclosure sparkle:shortVersionString="2.0Beta1"/></item>)", true},
        {"plain version", shortVersionWithoutBeta, R"(<item><enclosure sparkle:shortVersionString="2.0"/></item>)", true},
        {"a child element's string value", titleIsStable, R"(<item><title>Sta<![CDATA[ble]]></title></item>)", true},
        {"a child element that differs", titleIsStable, R"(<item><title>Beta</title></item>)", false},
        {"element before attribute", Condition{{QStringLiteral("enclosure"), QStringLiteral("length")}, Condition::Type::equal, QStringLiteral("5")},
         R"(<item><enclosure length="7"><length>5</length></enclosure></item>)", true},
        {"an invalid path step is ignored", Condition{{QStringLiteral("[["), QStringLiteral("x")}, Condition::Type::equal, QStringLiteral("y")},
         R"(<item><enclosure x="z"/></item>)", true},
        {"an empty path is ignored", Condition{{}, Condition::Type::equal, QStringLiteral("y")}, R"(<item/>)", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(xmlItemPasses({row.condition}, row.item), row.passes) << row.name;
    // The architecture condition holds and the module condition does not, so passing on the first
    // match would give the wrong result here.
    EXPECT_FALSE(xmlItemPasses({architectureArm, moduleIsFull},
                               R"(<item><enclosure sparkle:architectures="arm64" teamviewer:module="host"/></item>)"))
        << "every condition must hold";
}

// Dictionaries follow the same rule as XML: only a text value found at the end of the path can
// reject. An enclosure that is itself text, or a module value of 5, counts as not found and
// passes.
TEST(FeedConditionsTest, DictionaryItemsAreJudgedAlongTheirNestedDictionaries)
{
    const auto withEnclosure = [](const QVariantMap &enclosure) { return QVariantMap{{QStringLiteral("enclosure"), enclosure}}; };
    struct Row
    {
        const char *name;
        QVariantMap item;
        bool passes;
    };
    const Row rows[] = {
        {"full", withEnclosure({{QStringLiteral("teamviewer:module"), QStringLiteral("full")}}), true},
        {"host", withEnclosure({{QStringLiteral("teamviewer:module"), QStringLiteral("host")}}), false},
        {"no enclosure", QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}}, true},
        {"enclosure without the key", withEnclosure({{QStringLiteral("url"), QStringLiteral("u")}}), true},
        {"enclosure is no dictionary", QVariantMap{{QStringLiteral("enclosure"), QStringLiteral("text")}}, true},
        {"value is no text", withEnclosure({{QStringLiteral("teamviewer:module"), 5}}), true},
    };
    const SUFeedURLResolver resolver(QUrl(QStringLiteral("https://example.org/appcast.xml")), {}, true, {moduleIsFull});
    // An assertion is used because the loop below calls the validator, which must not be empty by
    // then.
    ASSERT_TRUE(resolver.propertyDictValidator());
    // The verdict can be had in two ways, through the returned validator and through the
    // resolver's own method, and both must agree for each row.
    for (const Row &row : rows) {
        EXPECT_EQ(resolver.propertyDictValidator()(row.item), row.passes) << row.name;
        EXPECT_EQ(resolver.validatePropertyDict(row.item), row.passes) << row.name;
    }
    // The notContains comparison respects letter case here too: "2.0beta1" contains "beta" and is
    // refused, "2.0Beta1" does not and passes.
    const SUFeedURLResolver beta(QUrl(QStringLiteral("https://example.org/appcast.xml")), {}, true, {shortVersionWithoutBeta});
    EXPECT_FALSE(beta.validatePropertyDict(withEnclosure({{QStringLiteral("sparkle:shortVersionString"), QStringLiteral("2.0beta1")}})));
    EXPECT_TRUE(beta.validatePropertyDict(withEnclosure({{QStringLiteral("sparkle:shortVersionString"), QStringLiteral("2.0Beta1")}})));
}

// An empty validator is how a caller can tell that there is nothing to check. The items used here
// carry the module "host", which moduleIsFull would refuse, so their passing shows that no
// condition is applied.
TEST(FeedConditionsTest, WithoutConditionsThereIsNoValidatorAndEveryItemPasses)
{
    const SUFeedURLResolver plain(QUrl(QStringLiteral("https://example.org/appcast.xml")));
    EXPECT_FALSE(plain.propertyDictValidator());
    EXPECT_TRUE(plain.validatePropertyDict({{QStringLiteral("enclosure"), QVariantMap{{QStringLiteral("teamviewer:module"), QStringLiteral("host")}}}}));
    pugi::xml_document document;
    document.load_string(R"(<item><enclosure teamviewer:module="host"/></item>)");
    EXPECT_TRUE(plain.validateSparkleUpdateXMLItem(document.document_element()));

    // The validator keeps its own copy of the conditions, so a copied resolver's validator holds.
    auto validator = SUFeedURLResolver(QUrl(QStringLiteral("https://example.org/a.xml")), {}, true, {moduleIsFull}).propertyDictValidator();
    // The temporary resolver was destroyed at the end of the previous statement, so a validator
    // that referred back to it would dangle in this call.
    EXPECT_FALSE(validator({{QStringLiteral("enclosure"), QVariantMap{{QStringLiteral("teamviewer:module"), QStringLiteral("host")}}}}));
}

TEST(FeedConditionsTest, SkippedChannelsIgnoreLetterCaseAndStableStays)
{
    // Names from the skipped list match in any mixture of cases, such as "beta", "Beta" and
    // "BETA".
    for (const char *channel : {"beta", "Beta", "BETA", "QA", "qa", "team", "arc_import", "Fig_Alpha", "earlyadopter", "internal-channel"})
        EXPECT_TRUE(SparkleChannels::isSkipped(QString::fromLatin1(channel))) << channel;
    // The whole name has to match: "betas" is kept although it starts with "beta". An empty
    // channel name is kept as well, and so is a name on neither list, such as "nightly".
    for (const char *channel : {"stable", "release", "", "betas", "nightly"})
        EXPECT_FALSE(SparkleChannels::isSkipped(QString::fromLatin1(channel))) << channel;
    // The exact size is pinned, so adding or removing a skipped channel needs a change here too.
    // The list of allowed channels is compared with its order.
    EXPECT_EQ(SparkleChannels::skippedChannels().size(), 19);
    EXPECT_EQ(SparkleChannels::allowedChannels(), (QStringList{QStringLiteral("stable"), QStringLiteral("release")}));
}

} // namespace
} // namespace purgo
