/*
 * Checks the records that hold knowledge about domains: a group record built from its XML element,
 * custom definitions built from JSON, and the provider that tries those definitions on a bundle's
 * Info.plist. make() turns an identifier and a JSON text into a definition, or null if either will
 * not do. The provider gets its definitions from a source object and returns the identifier of the
 * first one that matches.
 */
#include "engine/kb/domains/DomainRecords.h"

#include "engine/files/PathsGenerator.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

// The record drops entries without a path, keeps the rest in order and expands "~". Three
// directory entries with an empty one in the middle become two, and the first of them starts with
// the home directory.
TEST(DomainRecordsTest, DomainGroupKeepsEntriesWithPaths)
{
    KBXMLDomainGroup element;
    element.domainIdentifier = DomainGroupIdentifier::make(QStringLiteral("office"));
    element.name = QStringLiteral("Office");
    element.subdomains = {DomainBundleIdentifier::make(QStringLiteral("com.example.word")),
                          DomainBundleIdentifier::make(QStringLiteral("com.example.sheet"))};
    element.directoryPaths = {QStringLiteral("~/Library/Office"), std::nullopt, QStringLiteral("/Library/Office")};
    element.filePaths = {std::nullopt, QStringLiteral("~/Library/Preferences/office.plist")};

    const KnowledgeRecordDomainGroup group(element);
    // Taken from PathsGenerator instead of being written out, so the expected paths fit whatever
    // account runs the test.
    const QString home = PathsGenerator::GetInstance().getHomeDirectory();
    EXPECT_FALSE(group.path().has_value());
    EXPECT_EQ(group.subdomains().size(), 2);
    EXPECT_EQ(group.subdomains().at(1)->uniqueIdentifier(), QStringLiteral("bi:com.example.sheet"));
    EXPECT_EQ(group.subDirectories(), (QStringList{home + QStringLiteral("/Library/Office"), QStringLiteral("/Library/Office")}));
    EXPECT_EQ(group.subFiles(), QStringList{home + QStringLiteral("/Library/Preferences/office.plist")});
}

// Both arguments are checked: the identifier must be of the custom kind and the JSON must parse to
// an array. An object is valid JSON but still refused, and "[unquoted]" does not parse at all.
TEST(DomainRecordsTest, CustomDefinitionNeedsACustomIdentifierAndAnArray)
{
    const auto custom = DomainIdentifierBuilder::restore(QStringLiteral("c:tool"));
    EXPECT_NE(KnowledgeRecordCustomDomainDefinition::make(custom, QStringLiteral(R"(["contains","CFBundleName"])")), nullptr);
    EXPECT_NE(KnowledgeRecordCustomDomainDefinition::make(custom, QStringLiteral("[]")), nullptr) << "an empty array builds";
    EXPECT_EQ(KnowledgeRecordCustomDomainDefinition::make(DomainIdentifierBuilder::restore(QStringLiteral("bi:com.example.editor")),
                                                          QStringLiteral("[]")),
              nullptr);
    EXPECT_EQ(KnowledgeRecordCustomDomainDefinition::make(custom, QStringLiteral(R"({"and":[]})")), nullptr);
    EXPECT_EQ(KnowledgeRecordCustomDomainDefinition::make(custom, QStringLiteral("[unquoted]")), nullptr);
    EXPECT_EQ(KnowledgeRecordCustomDomainDefinition::make(nullptr, QStringLiteral("[]")), nullptr);
}

namespace {

// A source whose list the test can replace at any time; an unset list means that there are no
// definitions to try.
struct Definitions final : CustomDomainDefinitionsSource
{
    std::optional<QList<KnowledgeRecordCustomDomainDefinitionPtr>> list;
    std::optional<QList<KnowledgeRecordCustomDomainDefinitionPtr>> customDomainDefinitions() const override { return list; }
};

// The id passes through DomainCustomIdentifier, which lowers it, so "First" is later reported as
// "c:first".
KnowledgeRecordCustomDomainDefinitionPtr definition(const char *id, const char *json)
{
    return KnowledgeRecordCustomDomainDefinition::make(DomainCustomIdentifier::make(QString::fromLatin1(id)),
                                                       QString::fromLatin1(json));
}

} // namespace

TEST(DomainRecordsTest, ProviderGivesTheFirstMatchingDefinition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.path() + QStringLiteral("/Tool.app");
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents")));
    // Written in binary here and as XML further down, so the match below also shows that the
    // provider reads the binary form.
    ASSERT_TRUE(platform::PropertyList::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tool Maker")}},
                                                  platform::PropertyList::Format::Binary)
                    .ok());

    auto data = std::make_shared<Definitions>();
    const CustomDomainIdentifierProviderFromKnowledgeBase provider(data);
    EXPECT_EQ(provider.idForBundleWithoutIdAtPath(app), nullptr) << "no definitions";

    // Set after the provider was built and had already answered once, so the provider must ask its
    // source again. CFBundleName is "Tool Maker": the first two definitions name a key the file
    // lacks, the third matches the prefix "Tool", and the fourth names a key that is present but
    // comes too late.
    data->list = QList<KnowledgeRecordCustomDomainDefinitionPtr>{
        definition("never", R"(["contains","Nope"])"),
        definition("broken", R"(["compare","Nope",["=","x"]])"),
        definition("First", R"(["compare","CFBundleName",["hasPrefix","Tool"]])"),
        definition("second", R"(["contains","CFBundleName"])"),
    };
    const auto id = provider.idForBundleWithoutIdAtPath(app);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->uniqueIdentifier(), QStringLiteral("c:first"));
    // A bundle that does not exist has nothing to match and gives null.
    EXPECT_EQ(provider.idForBundleWithoutIdAtPath(dir.path() + QStringLiteral("/Missing.app")), nullptr);

    // Only the real file name is read on a case-sensitive file system.
    const QString lower = dir.path() + QStringLiteral("/Lower.app");
    ASSERT_TRUE(QDir().mkpath(lower + QStringLiteral("/Contents")));
    // "Tool" would satisfy the prefix definition, so a null answer below means that this file was
    // not read.
    ASSERT_TRUE(platform::PropertyList::writeFile(lower + QStringLiteral("/Contents/info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tool")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    // Where file names ignore case, info.plist also answers to Info.plist, and the check would not
    // apply.
    if (!QFileInfo::exists(lower + QStringLiteral("/Contents/Info.plist"))) {
        EXPECT_EQ(provider.idForBundleWithoutIdAtPath(lower), nullptr);
    }
}
