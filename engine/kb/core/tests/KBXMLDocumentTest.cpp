// The rule document's readers: sections, attribute forms, skip-list and update sections.
#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/UpdaterKBInfo.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "platform/UserDefaults.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::document;

// Takes just the sections a test needs; document() makes a whole rule document of them. The flag
// picks the "arm_" or "intel_" variants of update attributes and matters only to tests of that
// section.
std::unique_ptr<KBXMLDocument> parse(const QByteArray &body, bool arm = false)
{
    return KBXMLDocument::make(document(body), arm);
}

// A document is refused as a whole, with a null pointer, when it is empty, has another root
// element, is cut off or is not XML.
TEST(KBXMLDocumentTest, RejectsWhatIsNotARuleDocument)
{
    EXPECT_EQ(KBXMLDocument::make(QByteArray()), nullptr);
    EXPECT_EQ(KBXMLDocument::make("<rules><rule path=\"/x\"/></rules>"), nullptr);
    EXPECT_EQ(KBXMLDocument::make("<base><rules>"), nullptr);
    EXPECT_EQ(KBXMLDocument::make("not xml at all"), nullptr);
    // The root is the first element, not the first node, so a comment ahead of it does no harm.
    auto empty = KBXMLDocument::make("<!-- a comment first --><base/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->rules().has_value());
    EXPECT_FALSE(empty->systemSkipList().has_value());
    // A missing section is an empty optional for most readers but a null pointer for the updater,
    // so callers must test each in its own way.
    EXPECT_EQ(empty->updater(), nullptr);
}

// The rule document is read by the one strict XML reader: a document it refuses is no rule document.
TEST(KBXMLDocumentTest, ARuleDocumentThatIsNotStrictlyWellFormedIsNone)
{
    // A well-formed template whose two marks stand for an attribute value and element text, so
    // that both places can be tried with different content.
    const QByteArray valid = R"(<?xml version="1.0" encoding="UTF-8"?>
<base><rules><rule path="~/Library/Caches/@ATTR@"><f type="Folder" name="A"/></rule></rules><note>@TEXT@</note></base>)";
    test::expectReadsXmlStrictly(valid, [](const QByteArray &bytes) {
        const auto read = KBXMLDocument::make(bytes);
        if (!read || !read->rules())
            return false;
        std::vector<QString> paths;
        read->rules()->iterateRules([&](const KBXMLRule &rule) { paths.push_back(rule.path().value_or(QString())); });
        // Success means exactly one rule with exactly this path. A reader that accepts a document
        // but alters the attribute's value therefore counts as not having read it.
        return paths == std::vector<QString>{QStringLiteral("~/Library/Caches/x")};
    });
}

// Checks how each attribute form of rules and filters is read, including wrong case, unknown words
// and missing attributes, which lead to different results.
TEST(KBXMLDocumentTest, RuleAndFilterValues)
{
    auto doc = parse(R"(<rules>
        <rule path="~/Library/Caches" deep="2" fdeep="x">
          <f type="Folder" separate="true" goDeeper="yes" group="caches" deep="1" domain="Com.Example.App"/>
          <!-- comments between children are fine -->
          <f type="package" isSystem="no" group="unknown" domainId="c:tool" name="A" namePrefix="B" nameSuffix="C"/>
          <rule fdeep="1" fname="Sub"/>
          <x/>
        </rule>
      </rules>
      <rules><rule path="/ignored"/></rules>)");
    ASSERT_NE(doc, nullptr);
    std::vector<KBXMLRule> rules;
    doc->rules()->iterateRules([&](const KBXMLRule &r) { rules.push_back(r); });
    ASSERT_EQ(rules.size(), 1u) << "a second rules section is ignored";
    const KBXMLRule &rule = rules.front();
    EXPECT_EQ(rule.path(), QStringLiteral("~/Library/Caches"));
    EXPECT_EQ(rule.deep(), 2);
    // Text that is no number gives -1, whereas a missing name, on the next line, gives an empty
    // optional.
    EXPECT_EQ(rule.fdeep(), -1);
    EXPECT_EQ(rule.fname(), std::nullopt);

    std::vector<KBXMLRuleFilter> filters;
    int subRules = 0;
    // Sub-rules and filters go to separate callbacks in one pass. The comment and the unknown
    // element "x" reach neither, which leaves one sub-rule and two filters.
    rule.iterateSubItemsWithSubRulesAction([&](const KBXMLRule &sub) { ++subRules; EXPECT_EQ(sub.fname(), QStringLiteral("Sub")); },
                                           [&](const KBXMLRuleFilter &f) { filters.push_back(f); });
    EXPECT_EQ(subRules, 1);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].fileType(), 0u) << "type values are case-sensitive";
    // A present attribute with another word than "yes" is false, while a missing one, as isSystem
    // below, stays without a value. Callers can thus tell a refusal from silence.
    EXPECT_EQ(filters[0].separate(), false) << "only \"yes\" is true";
    EXPECT_EQ(filters[0].goDeeper(), true);
    EXPECT_EQ(filters[0].isSystem(), std::nullopt);
    // The number is the place of "caches" in the group table, counted from 0.
    EXPECT_EQ(filters[0].group(), 8);
    EXPECT_EQ(filters[0].deep(), 1);
    ASSERT_NE(filters[0].domainIdentifier(), nullptr);
    // A plain domain is lower-cased and given the prefix "bi:", so "Com.Example.App" becomes
    // "bi:com.example.app". The domainId form, used by the second filter, brings its own prefix,
    // as in "c:tool".
    EXPECT_EQ(filters[0].domainIdentifier()->uniqueIdentifier(), QStringLiteral("bi:com.example.app"));
    EXPECT_EQ(filters[1].fileType(), 3u);
    EXPECT_EQ(filters[1].isSystem(), false);
    // An unknown group name does not drop the filter; it gives -1, the same as no group at all.
    EXPECT_EQ(filters[1].group(), -1);
    EXPECT_EQ(filters[1].deep(), -1);
    EXPECT_EQ(filters[1].domainIdentifier()->uniqueIdentifier(), QStringLiteral("c:tool"));
    EXPECT_EQ(filters[1].name(), QStringLiteral("A"));
    EXPECT_EQ(filters[1].namePrefix(), QStringLiteral("B"));
    EXPECT_EQ(filters[1].nameSuffix(), QStringLiteral("C"));
}

TEST(KBXMLDocumentTest, GroupTableCoversEveryName)
{
    // The order is part of the test: the place of a name is the number it must convert to, from 0
    // for "binaries" to 17 for "broken-alias". Moving a name changes the expected value.
    const char *names[] = {"binaries", "preference-panes", "kernel-extensions", "application-support", "plugins",
                           "shared", "library", "growl", "caches", "containers", "preferences", "logs", "cookies",
                           "crash-reports", "login-items", "dock-icon", "desktop-alias", "broken-alias"};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(QString::fromLatin1(names[i])), i) << names[i];
    // "system" is no group of the table, although a file group of a domain may carry that name and
    // is then marked as a system group.
    EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(QStringLiteral("system")), -1);
    EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(QStringLiteral("Caches")), -1);
    EXPECT_EQ(KBXMLCommon::convertToAppDependencyGroupFromGroupValue(std::nullopt), -1);
}

// Covers the flags of a domain, the fallback from one identifier attribute to the other, and the
// file groups below it. Unlike the filters above, domains also take the short forms "y" and "n".
TEST(KBXMLDocumentTest, DomainValues)
{
    auto doc = parse(R"(<domains>
        <d v="com.example.one" vId="bi:other" system="y" separateApp="no" domain="yes" hide="Y" hideInRemains="n"
           parentDomain="" parentDomainId="g:suite">
          <g v=""><f>/a</f></g>
          <g v="system"><f hideInRemains="yes">~/b</f><f></f><f hideInRemains="no">/c</f></g>
        </d>
        <d v="" vId="c:fallback" domain="no"/>
        <d/>
      </domains>)");
    ASSERT_NE(doc, nullptr);
    std::vector<KBXMLDomain> domains;
    doc->domains()->iterateDomains([&](const KBXMLDomain &d) { domains.push_back(d); });
    ASSERT_EQ(domains.size(), 3u);
    const KBXMLDomain &d = domains[0];
    EXPECT_EQ(d.domain()->uniqueIdentifier(), QStringLiteral("bi:com.example.one")) << "v wins over vId";
    EXPECT_EQ(d.isSystem(), true);
    EXPECT_EQ(d.isSeparateApp(), false);
    EXPECT_EQ(d.isCommonDomain(), true);
    // A word that is not understood leaves the flag without a value; it does not turn it into
    // false.
    EXPECT_EQ(d.hide(), std::nullopt) << "upper-case Y is not a value";
    EXPECT_EQ(d.hideInRemains(), false);
    // An empty parentDomain counts as missing, so the reader goes on to parentDomainId.
    EXPECT_EQ(d.parentDomain()->uniqueIdentifier(), QStringLiteral("g:suite")) << "an empty bundle identifier falls back";
    std::vector<KBXMLFileGroup> groups;
    d.iterateGroups([&](const KBXMLFileGroup &g) { groups.push_back(g); });
    ASSERT_EQ(groups.size(), 2u);
    // An empty group name is also read as none, and the type of such a group is -1.
    EXPECT_EQ(groups[0].groupName(), std::nullopt);
    EXPECT_EQ(groups[0].dependencyType(), -1);
    EXPECT_TRUE(groups[1].isSystem());
    std::vector<std::pair<std::optional<QString>, std::optional<bool>>> files;
    groups[1].iterateFiles([&](const KBXMLFile &f) { files.emplace_back(f.path(), f.hideInRemains()); });
    // A file element without text is still handed over, so the callback must expect a missing
    // path.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].first, QStringLiteral("~/b"));
    EXPECT_EQ(files[0].second, true);
    EXPECT_EQ(files[1].first, std::nullopt) << "empty text reads as none";
    // On a file only "yes" leaves a value, and "no" reads like a missing attribute. The domain's
    // attribute of the same name does keep its "n" as false.
    EXPECT_EQ(files[2].second, std::nullopt);

    EXPECT_EQ(domains[1].domain()->uniqueIdentifier(), QStringLiteral("c:fallback"));
    // The common-domain flag is set by "yes" alone: a written "no" gives no value, not false.
    EXPECT_EQ(domains[1].isCommonDomain(), std::nullopt);
    // An entry without any identifier is not skipped by the iteration. It arrives with a null
    // domain, which the caller has to check.
    EXPECT_EQ(domains[2].domain(), nullptr);
}

// Reads four sections in one document and checks which incomplete entries each reader drops and
// which it passes on.
TEST(KBXMLDocumentTest, SeparatorsGroupsCustomDomainsAndScripts)
{
    auto doc = parse(R"(<separators><d v="com.example.a"><s type="lowercaseName"><v>word</v><v/></s></d></separators>
      <domainGroups>
        <g vId="g:suite" name="Suite" path="/Applications/Suite">
          <subdomains><d v="Com.Example.A"/><d vId="bi:com.example.b"/><d/></subdomains>
          <directories><f>~/Library/Suite</f></directories>
          <files><f>/x</f><f/></files>
        </g>
        <g vId="g:nameless"/>
      </domainGroups>
      <CustomDomains>
        <CustomDomainDefinition id="c:tool">["contains","CFBundleName"]</CustomDomainDefinition>
        <CustomDomainDefinition>["contains","X"]</CustomDomainDefinition>
      </CustomDomains>
      <customScripts>
        <scripts vId="bi:com.example.a">
          <postremoval><script version="^1\." useAdminPrivileges="true">rm -f a &amp;amp;&amp; echo ok</script><script/></postremoval>
        </scripts>
        <scripts vId="bi:com.example.b"/>
        <scripts><preremoval><script>x</script></preremoval></scripts>
      </customScripts>)");
    ASSERT_NE(doc, nullptr);

    int words = 0;
    doc->separators()->iterateDomainSeparators([&](const KBXMLDomainSeparator &d) {
        EXPECT_EQ(d.domainIdentifier()->uniqueIdentifier(), QStringLiteral("bi:com.example.a"));
        d.iterateTypedSeparators([&](const KBXMLTypedSeparator &s) {
            EXPECT_EQ(s.separatorType(), QStringLiteral("lowercaseName"));
            s.iterateSeparatorWords([&](const KBXMLSeparatorWord &) { ++words; });
        });
    });
    // The empty word element is counted too, so the reader leaves it to its caller to deal with
    // words that have no text.
    EXPECT_EQ(words, 2);

    std::vector<KBXMLDomainGroup> groups;
    doc->domainGroups()->iterateDomainGroups([&](const KBXMLDomainGroup &g) { groups.push_back(g); });
    ASSERT_EQ(groups.size(), 1u) << "a group without a name is skipped";
    EXPECT_EQ(groups[0].name, QStringLiteral("Suite"));
    EXPECT_EQ(groups[0].path, QStringLiteral("/Applications/Suite"));
    // Three subdomains are written, but the one without an identifier is left out of the list.
    ASSERT_EQ(groups[0].subdomains.size(), 2);
    EXPECT_EQ(groups[0].subdomains[0]->uniqueIdentifier(), QStringLiteral("bi:com.example.a"));
    EXPECT_EQ(groups[0].directoryPaths.size(), 1);
    // In contrast to the subdomains, the empty file element keeps its place, so the list holds two
    // entries for one real path.
    EXPECT_EQ(groups[0].filePaths.size(), 2);

    int definitions = 0;
    doc->customDomains()->iterateOverCustomDomains([&](const KBXMLCustomDomainDefinition &c) {
        ++definitions;
        EXPECT_EQ(c.domainId()->uniqueIdentifier(), QStringLiteral("c:tool"));
        // The definition is handed over as the text of the element, with its JSON not yet parsed.
        EXPECT_EQ(c.rawJSON(), QStringLiteral("[\"contains\",\"CFBundleName\"]"));
    });
    EXPECT_EQ(definitions, 1);

    std::vector<KBXMLBundleScripts> scripts;
    doc->customScripts()->iterateBundleScripts([&](const KBXMLBundleScripts &s) { scripts.push_back(s); });
    // The second entry has an identifier but no scripts, the third has scripts but no identifier,
    // so only the first is left.
    ASSERT_EQ(scripts.size(), 1u) << "an entry needs an identifier and a part";
    EXPECT_FALSE(scripts[0].preremovalScripts().has_value());
    ASSERT_TRUE(scripts[0].postremovalScripts().has_value());
    EXPECT_FALSE(scripts[0].postremovalScripts()->isPreremove());
    std::vector<KBXMLScript> list;
    scripts[0].postremovalScripts()->iterateScripts([&](const KBXMLScript &s) { list.push_back(s); });
    ASSERT_EQ(list.size(), 1u) << "a script without text is dropped";
    // Entities are decoded twice. XML parsing turns "&amp;amp;&amp;" into "&amp;&", and the script
    // reader then turns the remaining "&amp;" into "&", which gives the shell's "&&".
    EXPECT_EQ(list[0].scriptContent(), QStringLiteral("rm -f a && echo ok"));
    EXPECT_EQ(list[0].versionRegexp(), QStringLiteral("^1\\."));
    // This flag accepts "true", whereas the vPrefix of a GitHub entry takes "yes" and not "true".
    EXPECT_TRUE(list[0].usesAdminPrivileges());
}

TEST(KBXMLDocumentTest, SkipListSections)
{
    auto doc = parse(R"(<skipList><f>~/Library/Mail</f><x>/nope</x><f>~</f></skipList>
      <extensionsSkipList>
        <item group="la" bundleID="com.example.agent"/>
        <item name="no group"/>
        <other group="la"/>
        <item group="bp" browserExtID="abc" name="Ext" path="~/p" mainAppPath="/Applications/A.app"/>
      </extensionsSkipList>)");
    ASSERT_NE(doc, nullptr);
    const auto skip = doc->systemSkipList();
    ASSERT_TRUE(skip.has_value());
    // The element "x" is ignored although it holds a path, since only "f" elements are entries.
    ASSERT_EQ(skip->items().size(), 2u);
    EXPECT_EQ(skip->items()[0].path(), QStringLiteral("~/Library/Mail")) << "the reader keeps the tilde";
    EXPECT_EQ(skip->items()[1].path(), QStringLiteral("~"));

    const auto extensions = doc->extensionsSkipList();
    ASSERT_TRUE(extensions.has_value());
    // An entry needs both the element name "item" and a group, so the item without a group and the
    // element "other" are dropped.
    ASSERT_EQ(extensions->items().size(), 2u);
    EXPECT_EQ(extensions->items()[1]->browserExtensionID(), QStringLiteral("abc"));
    EXPECT_EQ(extensions->items()[1]->path(), QStringLiteral("~/p"));

    // Section names are case-sensitive: "skiplist" is not "skipList".
    EXPECT_FALSE(parse("<skiplist/>")->systemSkipList().has_value());
}

// Reads the same entries once for each processor kind and checks the choice between variants, the
// entries each section drops and the rules of the look-ups.
TEST(KBXMLDocumentTest, UpdaterEntries)
{
    const QByteArray body = R"(<updater>
      <sparkleUpdateURLs>
        <u bundleID="a" url="https://one.example/feed"/>
        <u bundleID="a" url="https://two.example/feed"><p name="k" arm_value="armv" intel_value="intelv"/><p name="nv"/></u>
        <u bundleID="bare"><p name="k" value="v"/></u>
        <u url="https://no-id.example"/>
      </sparkleUpdateURLs>
      <electronUpdateURLs>
        <u bundleID="only-id"/>
        <u bundleID="skipped" skip="yes"/>
        <u bundleID="yml" yml_file_name="latest-mac.yml" arm_yml_file_name="latest-arm.yml"><p value="@arch_electron"/><p name="n"/></u>
        <u bundleID="caps" skip="YES"/>
      </electronUpdateURLs>
      <squirrelUpdateURls>
        <u bundleID="sq" intel_url="https://intel.example/u" arm_url="https://arm.example/u">
          <p name="v" value="@appver"/><rh name="Accept"/><rh name="X" value="y"/>
        </u>
        <u bundleID="no-url"/>
      </squirrelUpdateURls>
      <brewUpdateTokens>
        <t bundleID="exact" bundleIDRegex="^ex" token="both"/>
        <t bundleIDRegex="[" token="broken"/>
        <t bundleIDRegex="tools\." token="tools" installer="yes"/>
        <t bundleID="no-token"/>
      </brewUpdateTokens>
      <githubBased>
        <g bundleID="gh" name="A.dmg" owner="o" repo="r" minOS="11.0" vPrefix="true"/>
        <g bundleID="no-min" name="A.dmg" owner="o" repo="r"/>
      </githubBased>
    </updater>)";
    for (const bool arm : {false, true}) {
        SCOPED_TRACE(arm ? "arm" : "intel");
        auto doc = parse(body, arm);
        ASSERT_NE(doc, nullptr);
        const auto info = doc->updater()->updateInfo();
        const auto a = info->kbSparkleItemFor(QStringLiteral("a"));
        ASSERT_TRUE(a.has_value());
        // Both entries have the identifier "a". The second replaces the first as a whole, so its
        // address and its parameters go together.
        EXPECT_EQ(a->feedURL, QUrl(QStringLiteral("https://two.example/feed"))) << "the later entry wins";
        // The parameter "nv" has no value and is dropped, from the order as well as from the map.
        EXPECT_EQ(a->parametersOrder, QStringList{QStringLiteral("k")});
        EXPECT_EQ(a->feedURLParameters.value(QStringLiteral("k")), arm ? QStringLiteral("armv") : QStringLiteral("intelv"));
        const auto bare = info->kbSparkleItemFor(QStringLiteral("bare"));
        ASSERT_TRUE(bare.has_value());
        EXPECT_FALSE(bare->feedURL.has_value());
        // An entry without an address is still kept, but the parameter written in it is not taken.
        EXPECT_TRUE(bare->parametersOrder.isEmpty());
        EXPECT_FALSE(info->kbSparkleItemFor(QStringLiteral("A")).has_value()) << "keys are case-sensitive";

        // An identifier alone says nothing about updates, so no entry is made. A skip flag of
        // "yes", as in the next check, is enough for one.
        EXPECT_FALSE(info->kbElectronleItemFor(QStringLiteral("only-id")).has_value());
        EXPECT_TRUE(info->kbElectronleItemFor(QStringLiteral("skipped")).has_value());
        EXPECT_FALSE(info->kbElectronleItemFor(QStringLiteral("caps")).has_value()) << "YES is not a flag";
        const auto yml = info->kbElectronleItemFor(QStringLiteral("yml"));
        ASSERT_TRUE(yml.has_value());
        // There is no "intel_" variant here, so without the flag the plain attribute is used,
        // while "arm_yml_file_name" goes before it with the flag.
        EXPECT_EQ(yml->ymlFileName, arm ? QStringLiteral("latest-arm.yml") : QStringLiteral("latest-mac.yml"));
        // A parameter with a value but no name becomes a part of the address. Its "@arch_electron"
        // is kept as written, not replaced while reading.
        EXPECT_EQ(yml->urlComponents, QStringList{QStringLiteral("@arch_electron")});
        EXPECT_TRUE(yml->parametersOrder.isEmpty()) << "a p without value is skipped";

        const auto sq = info->kbSquirrelItemFor(QStringLiteral("sq"));
        ASSERT_TRUE(sq.has_value());
        // This entry has no plain address at all; either variant is enough for the entry to count.
        EXPECT_EQ(sq->url.host(), arm ? QStringLiteral("arm.example") : QStringLiteral("intel.example"));
        // The header "Accept" has no value and is dropped, which leaves "X".
        EXPECT_EQ(sq->httpHeaders.size(), 1);
        EXPECT_FALSE(info->kbSquirrelItemFor(QStringLiteral("no-url")).has_value());

        EXPECT_EQ(info->brewKBItemFor(QStringLiteral("exact"))->token, QStringLiteral("both"));
        // "ex-other" does match "^ex", but an entry that has both attributes is filed by its exact
        // identifier and its pattern is not used.
        EXPECT_FALSE(info->brewKBItemFor(QStringLiteral("ex-other")).has_value()) << "an entry with bundleID is exact only";
        // The pattern "tools\." may stand anywhere in the identifier, as it does in the middle of
        // this one. The broken pattern "[" comes first in the document and must not stop the
        // search.
        const auto tools = info->brewKBItemFor(QStringLiteral("com.example.tools.x"));
        ASSERT_TRUE(tools.has_value()) << "a broken pattern is passed over";
        EXPECT_TRUE(tools->installer);
        EXPECT_FALSE(info->brewKBItemFor(QStringLiteral("no-token")).has_value());

        const auto gh = info->gitHubBasedItemFor(QStringLiteral("gh"));
        ASSERT_TRUE(gh.has_value());
        EXPECT_FALSE(gh->useVPrefix) << "true is not yes";
        EXPECT_EQ(gh->minOS, QStringLiteral("11.0"));
        // The minimum system version is required: this entry differs from the one above by lacking
        // it and is dropped.
        EXPECT_FALSE(info->gitHubBasedItemFor(QStringLiteral("no-min")).has_value());
    }
}

// The release-notes members: only the Slack preset sets them, from the setting when it holds an
// http(s) address; the other entries leave them absent.
TEST(KBXMLDocumentTest, UpdaterEntriesReleaseNotes)
{
    const QByteArray body = R"(<updater>
      <squirrelUpdateURls>
        <u bundleID="com.tinyspeck.slackmacgap" url="https://downloads.example/slack"><p value="component-only"/></u>
        <u bundleID="com.example.other" url="https://downloads.example/other"/>
      </squirrelUpdateURls>
      <githubBased><g bundleID="gh" name="A.dmg" owner="o" repo="r" minOS="11.0" vPrefix="yes"/></githubBased>
    </updater>)";
    const auto defaults = platform::UserDefaults::standard();
    // An invalid QVariant stands for a setting that is not there. The built-in page is expected
    // for it and also for the file address, which is not http or https.
    struct Row { QVariant setting; QString page; };
    const Row rows[] = {
        {QVariant(), QStringLiteral("https://slack.com/release-notes/mac")},
        {QStringLiteral("https://notes.example/slack"), QStringLiteral("https://notes.example/slack")},
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("https://slack.com/release-notes/mac")},
    };
    for (const Row &row : rows) {
        // The setting is registered before the document is parsed, because the updater section is
        // read once, while the document is built.
        defaults->registerDefaults({{UpdaterKBInfoImpl::SlackReleaseNotesURLKey, row.setting}});
        auto doc = parse(body);
        ASSERT_NE(doc, nullptr);
        const auto info = doc->updater()->updateInfo();
        const auto slack = info->kbSquirrelItemFor(QStringLiteral("com.tinyspeck.slackmacgap"));
        ASSERT_TRUE(slack.has_value());
        EXPECT_EQ(slack->releaseNotesURL, QUrl(row.page));
        // The markers keep "@version" as it is. It is replaced before the page is searched, so for
        // version 4.2 the marker would be "Slack 4.2".
        EXPECT_EQ(slack->releadeNotesKeyWordFrom, QStringLiteral("Slack @version"));
        EXPECT_EQ(slack->releadeNotesKeyWordTo, QStringLiteral("Slack @version"));
        // The same form, a value without a name, is a part of the address in an Electron entry.
        EXPECT_TRUE(slack->parametersOrder.isEmpty()) << "a Squirrel p without name is ignored";
        const auto other = info->kbSquirrelItemFor(QStringLiteral("com.example.other"));
        ASSERT_TRUE(other.has_value());
        EXPECT_FALSE(other->releaseNotesURL.has_value());
        const auto gh = info->gitHubBasedItemFor(QStringLiteral("gh"));
        ASSERT_TRUE(gh.has_value());
        EXPECT_TRUE(gh->useVPrefix);
        // The test is for presence, so even an empty address or marker would fail it.
        EXPECT_FALSE(gh->releaseNotesURL || gh->releadeNotesKeyWordFrom || gh->releadeNotesKeyWordTo);
    }
    // The standard suite is shared by the whole process. The setting is cleared so that later
    // tests do not see the last row's address.
    defaults->registerDefaults({{UpdaterKBInfoImpl::SlackReleaseNotesURLKey, QVariant()}});
}

// A Qt message handler is a plain function and cannot capture anything, so the messages are
// gathered in a variable of the file.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &message) { g_messages << message; }

// 40,000 pattern entries once took seconds to load (a linear duplicate search per entry) and
// every look-up compiled each pattern again; the order and replacement rules stay as they were.
TEST(KBXMLDocumentTest, ManyBrewPatternsKeepOrderAndLaterDuplicatesReplace)
{
    QByteArray body = "<updater><brewUpdateTokens>";
    constexpr int distinct = 20000;
    // The second round repeats the 20,000 patterns of the first with new tokens, so each of them
    // is a replacement. In that round the odd entries also get the skip flag.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < distinct; ++i) {
            body += "<t bundleIDRegex=\"^com\\.vendor" + QByteArray::number(i) + "\\.\" token=\"round" + QByteArray::number(round)
                    + "-" + QByteArray::number(i) + "\"" + (round == 1 && i % 2 ? " skip=\"yes\"" : "") + "/>";
        }
    }
    // Two more patterns follow: one that does not compile, and one without an anchor that also
    // matches many identifiers the earlier patterns cover.
    body += "<t bundleIDRegex=\"(\" token=\"broken\"/><t bundleIDRegex=\"vendor1\" token=\"late\"/></brewUpdateTokens></updater>";
    auto doc = parse(body);
    ASSERT_NE(doc, nullptr);
    // The reference points into an object owned by the document, so doc has to stay alive until
    // the last check.
    const UpdaterKBInfoImpl &info = doc->updater()->upddateInfoCollector();
    // 40,002 entries are read, but 20,000 of them replace an earlier one, which leaves 20,002.
    ASSERT_EQ(info.brewBundleIDRegex.size(), size_t(distinct + 2));
    EXPECT_EQ(info.brewBundleIDRegex.front().pattern, QStringLiteral("^com\\.vendor0\\."));
    EXPECT_EQ(info.brewBundleIDRegex[distinct].pattern, QStringLiteral("(")) << "a new pattern goes last";
    // A pattern that does not compile is stored all the same and keeps its place. The look-up is
    // what passes over it.
    EXPECT_FALSE(info.brewBundleIDRegex[distinct].expression.isValid());

    // Two patterns match this identifier, "^com\.vendor1\." near the front and "vendor1" at the
    // end. The first in order wins, so the token is not "late".
    const auto one = info.brewKBItemFor(QStringLiteral("com.vendor1.app"));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->token, QStringLiteral("round1-1")) << "the later equal pattern replaced the item in its place";
    EXPECT_TRUE(one->skip);
    // This entry is found near the end of the 20,000, still ahead of the loose pattern "vendor1",
    // which its identifier contains as well.
    EXPECT_EQ(info.brewKBItemFor(QStringLiteral("com.vendor19998.app"))->token, QStringLiteral("round1-19998"));
    // The anchored patterns all ask for "com" at the start, so just the last pattern is left to
    // match here.
    EXPECT_EQ(info.brewKBItemFor(QStringLiteral("org.vendor1x"))->token, QStringLiteral("late"));
    EXPECT_FALSE(info.brewKBItemFor(QStringLiteral("com.other.app")).has_value());
}

// Looks at rules whose text is an XML comment written with entities. The XML reader sees such text
// as plain characters, and the check may report it but must not change what is read.
TEST(KBXMLDocumentTest, CommentCheckOnlyReports)
{
    auto doc = parse(R"(<rules>
        <rule path="/a">&lt;!-- half --&gt; text<f group="caches"/></rule>
        <rule path="/b">&lt;!-- whole --&gt;<f group="caches"/></rule>
      </rules>)");
    ASSERT_NE(doc, nullptr);
    g_messages.clear();
    // The handler is installed after parsing, so just the messages of the iteration are collected.
    // The former handler is kept to be put back.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    int filters = 0;
    doc->rules()->iterateRules([&](const KBXMLRule &rule) {
        // The callback for sub-rules may be left empty when a caller wants the filters only.
        rule.iterateSubItemsWithSubRulesAction({}, [&](const KBXMLRuleFilter &) { ++filters; });
    });
    qInstallMessageHandler(previous);
    EXPECT_EQ(filters, 2) << "the check changes nothing";
    // The text of "/b" is one whole comment and raises no message. That of "/a" goes on after the
    // closing mark and is reported once, in full.
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_EQ(g_messages.front(), QStringLiteral("Unknown comment format: \"<!-- half --> text\""));
}

} // namespace
} // namespace purgo
