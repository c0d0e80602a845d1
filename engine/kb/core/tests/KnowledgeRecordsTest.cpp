// Record groups, records, separators and removal scripts.
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/core/KnowledgeRecords.h"
#include "engine/kb/core/RemovalScripts.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// The unique form of these identifiers carries the prefix "bi:", so bi("p") reads back as "bi:p".
DomainIdentifierPtr bi(const QString &id) { return DomainBundleIdentifier::make(id); }

TEST(KnowledgeRecordGroupTest, ThreeValuedSystemState)
{
    struct Row
    {
        const char *name;
        // An empty value means the document stated nothing and leaves the decision to the parent;
        // a stated true or false holds whatever the parent is.
        std::optional<bool> isSystem;
        bool parent;
        bool expected;
    } rows[] = {
        {"not stated follows the parent (true)", std::nullopt, true, true},
        {"not stated follows the parent (false)", std::nullopt, false, false},
        {"yes stays true", true, false, true},
        {"no stays false under a system parent", false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KnowledgeRecordGroup group(bi(QStringLiteral("com.example.a")), row.isSystem, std::nullopt, std::nullopt, false, false, nullptr);
        EXPECT_EQ(group.isSystemBundleIfParentBundleSystem(row.parent), row.expected);
    }
    // A group made from an identifier alone states nothing, so without a known parent it does not
    // count as system until markAsSystem() is called.
    auto group = KnowledgeRecordGroup::GroupWithDomainIdentifier(bi(QStringLiteral("com.example.a")));
    EXPECT_EQ(group->systemType(), KBTriState::notStated);
    EXPECT_FALSE(group->isSystemBundleIfParentUnknown());
    EXPECT_FALSE(group->isCommonDomain());
    group->markAsSystem();
    EXPECT_TRUE(group->isSystemBundleIfParentUnknown());
    // The empty value leaves the system state open, while the false after it is a stated no, which
    // isSeparateApp() reports as KBTriState::no and not as notStated.
    KnowledgeRecordGroup separate(bi(QStringLiteral("x")), std::nullopt, false, true, true, true, bi(QStringLiteral("p")));
    EXPECT_EQ(separate.isSeparateApp(), KBTriState::no);
    EXPECT_TRUE(separate.isCommonDomain());
    EXPECT_EQ(separate.parentDomainIdentifier()->uniqueIdentifier(), QStringLiteral("bi:p"));
}

// Adds nothing to RootFixture: TEST_F takes the suite's name from the class, and the test needs
// the fixture's m_home and m_root.
class KnowledgeRecordPathTest : public test::RootFixture
{
};

TEST_F(KnowledgeRecordPathTest, PathsAreExpandedOnlyForTheirForms)
{
    auto group = KnowledgeRecordGroup::GroupWithDomainIdentifier(bi(QStringLiteral("com.example.a")));
    // A leading "~/" becomes the home folder and a leading "/" goes under the root. "~Library/a"
    // has neither form, as no slash follows the tilde, and stays as written.
    EXPECT_EQ(KnowledgeRecord(group, QStringLiteral("~/Library/Caches/a"), false, 8).path(), m_home + QStringLiteral("/Library/Caches/a"));
    EXPECT_EQ(KnowledgeRecord(group, QStringLiteral("/Library/Caches/a"), false, 8).path(), m_root + QStringLiteral("/Library/Caches/a"));
    EXPECT_EQ(KnowledgeRecord(group, QStringLiteral("~Library/a"), false, 8).path(), QStringLiteral("~Library/a"));
    EXPECT_EQ(KnowledgeRecord(group, QStringLiteral("~/Library/Caches/a/"), false, 8).path(), m_home + QStringLiteral("/Library/Caches/a"))
        << "a trailing slash names the same item";
    EXPECT_EQ(KnowledgeRecord(group, QStringLiteral("/Library/Caches/a/"), false, 8).path(), m_root + QStringLiteral("/Library/Caches/a"));
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::makeEmpty();
    // Records are indexed by the last part of the path. If the trailing slash were kept, that part
    // would be empty and a lookup for "b" would find nothing.
    data->addRecord(std::make_shared<KnowledgeRecord>(group, QStringLiteral("~/Library/Caches/b/"), false, 8));
    EXPECT_TRUE(data->recordsByFileNames().contains(QStringLiteral("b"))) << "indexed under the folder's name";
    // A system item has -1 as its dependency type, and its identifier comes from the group it was
    // made with.
    const KnowledgeRecordPtr system = KnowledgeRecord::makeSystemItem(group, true, QStringLiteral("~/x"));
    EXPECT_TRUE(system->isSystemItem());
    EXPECT_EQ(system->dependecyType(), -1);
    EXPECT_TRUE(system->hideInRemains());
    EXPECT_FALSE(system->used());
    EXPECT_EQ(system->domainIdentifier()->uniqueIdentifier(), QStringLiteral("bi:com.example.a"));
}

TEST(KBSeparatorTest, WordsDomainsAndExclusions)
{
    // Two domains claim the word "Shared", one section has a type that is not known, and the last
    // `d` has no `v`, so its word belongs to no domain and becomes an exclusion.
    auto doc = KBXMLDocument::make(test::document(R"(<separators>
        <d v="com.example.first"><s type="originalName"><v>Shared</v><v>First</v></s></d>
        <d v="com.example.second"><s type="originalName"><v>Shared</v></s><s type="unknownType"><v>Lost</v></s></d>
        <d><s type="lowercaseName"><v>Helper</v></s></d>
      </separators>)"));
    ASSERT_NE(doc, nullptr);
    const auto section = doc->separators();
    KBSeparators separators(&*section);
    const KBSeparatorPtr original = separators.originalNameSeparator();
    EXPECT_EQ(original->domainIdentifierForSeparatorData(QStringLiteral("Shared"))->uniqueIdentifier(),
              QStringLiteral("bi:com.example.second")) << "the domain read last wins";
    EXPECT_EQ(original->domainIdentifierForSeparatorData(QStringLiteral("shared")), nullptr) << "case-sensitive";
    const auto first = bi(QStringLiteral("com.example.first"));
    ASSERT_NE(original->setOfRecordsForDomainIdentifier(first.get()), nullptr);
    // There are two lookups with different rules. From word to domain, a later domain replaces an
    // earlier one; from domain to words nothing is taken away, so com.example.first still has
    // "Shared" and "First".
    EXPECT_EQ(original->setOfRecordsForDomainIdentifier(first.get())->size(), 2) << "both domains keep the word";
    EXPECT_EQ(original->domainIdentifiers().size(), 2);
    EXPECT_EQ(original->setOfRecordsForDomainIdentifier(nullptr), nullptr);
    // With false no separator is created on request, so the null shows that reading the section
    // did not add one for the unknown type either.
    EXPECT_EQ(separators.separatorWithType(QStringLiteral("unknownType"), false), nullptr);

    const KBSeparatorPtr lower = separators.lowercaseNameSeparator();
    for (const char *word : {"helper", "HELPER", "Helper"})
        EXPECT_TRUE(lower->isExcludedSeparatorData(QString::fromLatin1(word))) << word;
    EXPECT_FALSE(lower->isExcludedSeparatorData(std::nullopt));
    // An exclusion holds for the type it was read under, here lowercaseName, and adds no domain to
    // that separator.
    EXPECT_FALSE(original->isExcludedSeparatorData(QStringLiteral("helper")));
    EXPECT_TRUE(lower->domainIdentifiers().isEmpty());

    // Built without a section, the set still has its name component separator. Passing true
    // creates a separator for a new type, but a missing type gives null even then.
    KBSeparators empty;
    EXPECT_NE(empty.nameComponentSeparator(), nullptr);
    EXPECT_EQ(empty.separatorWithType(std::nullopt, true), nullptr);
    EXPECT_NE(empty.separatorWithType(QStringLiteral("new"), true), nullptr);
}

TEST(RemovalScriptsTest, ScriptForVersion)
{
    const auto script = [](const char *content, std::optional<QString> version) {
        return std::make_shared<const CustomRemovalScript>(QString::fromLatin1(content), std::move(version), false);
    };
    // "1.2" matches the pattern of A. "2.0" matches no pattern, so a script without one is taken,
    // and of B and C it is the last. Without a version the first script that has no pattern is
    // taken, which is B.
    const KnowledgeRecordRemovalScripts abc({script("A", QStringLiteral("^1\\.")), script("B", std::nullopt), script("C", std::nullopt)});
    struct Row
    {
        std::optional<QString> version;
        const char *expected;
    } rows[] = {{QStringLiteral("1.2"), "A"}, {QStringLiteral("2.0"), "C"}, {std::nullopt, "B"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version.value_or(QStringLiteral("(none)")).toStdString());
        ASSERT_NE(abc.scriptForVersion(row.version), nullptr);
        EXPECT_EQ(abc.scriptForVersion(row.version)->content(), QString::fromLatin1(row.expected));
    }
    const KnowledgeRecordRemovalScripts digit({script("D", QStringLiteral("2"))});
    EXPECT_EQ(digit.scriptForVersion(QStringLiteral("10.2"))->content(), QStringLiteral("D")) << "found anywhere";
    // Without a version a script with a pattern is not eligible, and there is no other to fall
    // back on, so callers must expect null.
    EXPECT_EQ(digit.scriptForVersion(std::nullopt), nullptr);
    // The version is the same text as the pattern, so comparing them as plain strings would pick
    // I. The expected script is F at index 1, compared by pointer.
    const KnowledgeRecordRemovalScripts invalid({script("I", QStringLiteral("(")), script("F", std::nullopt)});
    EXPECT_EQ(invalid.scriptForVersion(QStringLiteral("(")), invalid.scripts().at(1)) << "an invalid pattern never matches";
    EXPECT_EQ(KnowledgeRecordRemovalScripts().scriptForVersion(QStringLiteral("1")), nullptr);
    EXPECT_EQ(KnowledgeRecordRemovalScripts().scriptForVersion(std::nullopt), nullptr);
}

TEST(RemovalScriptsTest, ContainerKeepsOrderAndCanWithholdPrivileges)
{
    // The two spellings matter: domain flags accept "yes", but this attribute does not.
    auto doc = KBXMLDocument::make(test::document(R"(<customScripts><scripts vId="bi:a"><preremoval>
        <script useAdminPrivileges="true">one</script><script useAdminPrivileges="yes">two</script>
      </preremoval></scripts></customScripts>)"));
    ASSERT_NE(doc, nullptr);
    std::optional<KBXMLScriptsContainer> container;
    // The scripts are handed out inside a callback, so the container is copied into the optional
    // for use afterwards. The check that follows shows that the callback ran.
    doc->customScripts()->iterateBundleScripts([&](const KBXMLBundleScripts &s) { container = s.preremovalScripts(); });
    ASSERT_TRUE(container.has_value());
    const KnowledgeRecordRemovalScripts trusted(*container);
    ASSERT_EQ(trusted.scripts().size(), 2);
    EXPECT_EQ(trusted.scripts()[0]->content(), QStringLiteral("one"));
    EXPECT_TRUE(trusted.scripts()[0]->usesPrivileges());
    EXPECT_FALSE(trusted.scripts()[1]->usesPrivileges()) << "only \"true\" asks for privileges";
    // Passing false overrides the document: the first script asks for privileges and still gets
    // none. Without the argument the document's wish is followed.
    const KnowledgeRecordRemovalScripts untrusted(*container, false);
    EXPECT_FALSE(untrusted.scripts()[0]->usesPrivileges());
}

} // namespace
} // namespace purgo
