// The model built from a rule document, and how it loads.
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

const QByteArray kBody = R"(
  <rules><rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/></rule><rule/></rules>
  <domains>
    <d v="com.example.app" separateApp="y" parentDomainId="g:suite">
      <g v="caches"><f>~/Library/Caches/com.example.app</f></g>
      <g v="preferences"><f hideInRemains="y">/Library/Preferences/shared.plist</f></g>
      <g v="unknown"><f>~/Library/Lost/file</f></g>
    </d>
    <d v="com.example.other">
      <g v="preferences"><f>~/Library/Preferences/shared.plist</f></g>
      <g v="system"><f>~/Library/Caches/com.example.other</f></g>
    </d>
    <d v="com.apple.Safari" system="no"/>
    <d><g v="caches"><f>~/nobody</f></g></d>
  </domains>
  <domainGroups>
    <g vId="g:suite" name="Suite" path="/Applications/Suite"><subdomains><d v="com.example.a"/><d v="com.example.b"/></subdomains></g>
    <g vId="g:later" name="Later"><subdomains><d v="com.example.b"/></subdomains></g>
  </domainGroups>
  <CustomDomains>
    <CustomDomainDefinition id="c:tool">["contains","CFBundleName"]</CustomDomainDefinition>
    <CustomDomainDefinition id="bi:not.custom">["contains","CFBundleName"]</CustomDomainDefinition>
  </CustomDomains>
  <customScripts>
    <scripts vId="bi:com.example.app"><preremoval><script useAdminPrivileges="true">pre</script></preremoval>
      <postremoval><script>post</script></postremoval></scripts>
  </customScripts>
  <skipList><f>~/Library/Mail</f><f>/Library/Apple</f><f>~</f></skipList>
  <extensionsSkipList><item group="la" bundleID="com.example.agent"/></extensionsSkipList>
  <updater><brewUpdateTokens><t bundleID="com.example.app" token="example"/></brewUpdateTokens></updater>)";

class KnowledgeBaseDataTest : public test::RootFixture
{
};

TEST_F(KnowledgeBaseDataTest, ReadsEverySection)
{
    const QString file = m_dir.filePath(QStringLiteral("auth.cer"));
    test::writeFile(file, test::packed(test::document(kBody)));
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithPath(file);
    ASSERT_TRUE(data->isParsed());
    EXPECT_EQ(data->searchRules().size(), 1u);

    // Groups: the document's, plus the built-in system groups.
    const auto app = DomainBundleIdentifier::make(QStringLiteral("com.example.app"));
    const KnowledgeRecordGroupPtr group = data->groupByDomainIdentifier(app.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->isSeparateApp(), KBTriState::yes);
    EXPECT_EQ(group->parentDomainIdentifier()->uniqueIdentifier(), QStringLiteral("g:suite"));
    EXPECT_EQ(data->recordGroups().size(), 2 + KnowledgeBaseSystemDomains::bundleIdentifiers().size());
    const auto safari = DomainBundleIdentifier::make(QStringLiteral("com.apple.Safari"));
    EXPECT_TRUE(data->groupByDomainIdentifier(safari.get())->isSystemBundleIfParentUnknown())
        << "a built-in system domain stays system";
    const auto cups = DomainBundleIdentifier::make(QStringLiteral("org.cups"));
    EXPECT_EQ(data->groupByDomainIdentifier(cups.get())->systemType(), KBTriState::yes);

    // Records: indexed by file name, newest first; unknown groups skipped; system groups kept.
    const KnowledgeRecordPtr shared = data->recordsByFileNames().value(QStringLiteral("shared.plist"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->path(), m_home + QStringLiteral("/Library/Preferences/shared.plist"));
    ASSERT_NE(shared->nextRecord(), nullptr);
    EXPECT_EQ(shared->nextRecord()->path(), m_root + QStringLiteral("/Library/Preferences/shared.plist"));
    EXPECT_TRUE(shared->nextRecord()->hideInRemains());
    EXPECT_EQ(shared->nextRecord()->dependecyType(), 10);
    EXPECT_FALSE(data->recordsByFileNames().contains(QStringLiteral("file")));
    const KnowledgeRecordPtr system = data->recordsByFileNames().value(QStringLiteral("com.example.other"));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isSystemItem());
    EXPECT_EQ(system->dependecyType(), -1);

    // Domain groups: a later group takes a shared sub-domain; paths index the group.
    EXPECT_EQ(data->domainGroupRecordByAppUniqueIdentifier().value(QStringLiteral("bi:com.example.b"))->name(), QStringLiteral("Later"));
    EXPECT_EQ(data->domainGroupRecordByAppUniqueIdentifier().value(QStringLiteral("bi:com.example.a"))->name(), QStringLiteral("Suite"));
    EXPECT_TRUE(data->domainGroupRecordByPath().contains(m_root + QStringLiteral("/Applications/Suite")));

    ASSERT_TRUE(data->customDomainDefinitions().has_value());
    EXPECT_EQ(data->customDomainDefinitions()->size(), 1) << "only custom identifiers make definitions";
    ASSERT_TRUE(data->preremovalScriptsByDomainId().contains(QStringLiteral("bi:com.example.app")));
    EXPECT_TRUE(data->preremovalScriptsByDomainId().value(QStringLiteral("bi:com.example.app"))->scripts().front()->usesPrivileges())
        << "the enciphered file's scripts keep their rights";
    EXPECT_TRUE(data->postremovalScriptsByDomainId().contains(QStringLiteral("bi:com.example.app")));

    const MutableSystemSkipList &skip = *data->mutableSystemSkipList();
    EXPECT_TRUE(skip.contains(m_home + QStringLiteral("/Library/Mail/box"), false));
    EXPECT_TRUE(skip.contains(m_root + QStringLiteral("/Library/Apple"), true));
    EXPECT_TRUE(skip.contains(QStringLiteral("~"), true)) << "a lone tilde is kept as written";
    EXPECT_FALSE(skip.contains(m_home + QStringLiteral("/Library/Mailbox"), false));

    EXPECT_TRUE(data->mutableSkipList()->groups().contains(0));
    ASSERT_NE(data->updatesSearchInfo(), nullptr);
    EXPECT_EQ(data->updatesSearchInfo()->brewKBItemFor(QStringLiteral("com.example.app"))->token, QStringLiteral("example"));
}

TEST_F(KnowledgeBaseDataTest, RecordMatchIsByNameThenExactPath)
{
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithDocument(test::document(kBody));
    ASSERT_TRUE(data->isParsed());
    touch(QStringLiteral("~/Library/Preferences/shared.plist"));
    touch(QStringLiteral("~/Elsewhere/shared.plist"));
    const FileItemPtr match = FileItem::createTreeForPath(at(QStringLiteral("~/Library/Preferences/shared.plist")), 0, nullptr);
    const FileItemPtr other = FileItem::createTreeForPath(at(QStringLiteral("~/Elsewhere/shared.plist")), 0, nullptr);
    ASSERT_NE(match, nullptr);
    QStringList seen;
    data->enumerateRecordsForFileItem(*other, [&](KnowledgeRecord &r) { seen << r.path(); });
    EXPECT_TRUE(seen.isEmpty());
    data->enumerateRecordsForFileItem(*match, [&](KnowledgeRecord &r) { seen << r.domainIdentifier()->uniqueIdentifier(); });
    EXPECT_EQ(seen, QStringList{QStringLiteral("bi:com.example.other")});
    const KnowledgeRecordPtr head = data->recordsByFileNames().value(QStringLiteral("shared.plist"));
    EXPECT_TRUE(head->used());
    EXPECT_FALSE(head->nextRecord()->used());
    data->clearUsedMarks();
    EXPECT_FALSE(head->used());
}

TEST_F(KnowledgeBaseDataTest, UnreadableInputGivesAnEmptyModel)
{
    const QString file = m_dir.filePath(QStringLiteral("bad.cer"));
    const struct
    {
        const char *name;
        std::optional<QByteArray> bytes;
    } rows[] = {
        {"missing file", std::nullopt},
        {"empty file", QByteArray()},
        {"15 bytes", QByteArray(15, 'x')},
        {"not enciphered", test::document(kBody)},
        {"root is not base", test::packed("<rules><rule path=\"/x\"/></rules>")},
        {"truncated", test::packed(test::document(kBody)).left(200)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(file);
        if (row.bytes)
            test::writeFile(file, *row.bytes);
        const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithPath(file);
        EXPECT_FALSE(data->isParsed());
        EXPECT_TRUE(data->searchRules().empty());
        EXPECT_TRUE(data->recordGroups().isEmpty());
        EXPECT_NE(data->separators()->originalNameSeparator(), nullptr);
        EXPECT_EQ(data->updatesSearchInfo(), nullptr);
    }
    EXPECT_FALSE(KnowledgeBaseData::initWithPath(std::nullopt)->isParsed());
}

TEST_F(KnowledgeBaseDataTest, TestModeDocumentNeverGetsAdministratorRights)
{
    platform::Bundle::setMainBundlePath(test::writeBundle(m_dir.path(), QStringLiteral("Purgo"), test::kMainAppId));
    KnowledgeBaseData::setTestModeProvider([] { return true; });
    const QString file = m_dir.filePath(QStringLiteral("auth.cer"));
    test::writeFile(file, test::packed(test::document(R"(<rules><rule path="/a"/></rules>)")));

    // Test mode without the plain file: the enciphered file is used.
    EXPECT_EQ(KnowledgeBaseData::initWithPath(file)->searchRules().size(), 1u);

    touch(QStringLiteral("~/Library/Application Support/") + test::kMainAppId + QStringLiteral("/KnowledgeBase.xml"),
          test::document(kBody));
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithPath(file);
    ASSERT_TRUE(data->isParsed());
    EXPECT_TRUE(data->recordsByFileNames().contains(QStringLiteral("shared.plist"))) << "the plain document replaced the file";
    const auto scripts = data->preremovalScriptsByDomainId().value(QStringLiteral("bi:com.example.app"));
    ASSERT_NE(scripts, nullptr);
    EXPECT_FALSE(scripts->scripts().front()->usesPrivileges());

    KnowledgeBaseData::setTestModeProvider({});
    EXPECT_EQ(KnowledgeBaseData::initWithPath(file)->searchRules().size(), 1u) << "outside test mode the file counts";
    platform::Bundle::setMainBundlePath({});
}

// About 18,700 nested sub-rules once overflowed the stack while the model was built.
TEST_F(KnowledgeBaseDataTest, SubRulesNestedTooDeeplyAreAParseError)
{
    auto nested = [](int subRules) {
        QByteArray body = "<rules><rule path=\"~/Library\" deep=\"1\">";
        for (int i = 0; i < subRules; ++i)
            body += "<rule fdeep=\"1\" fname=\"\">";
        for (int i = 0; i < subRules; ++i)
            body += "</rule>";
        body += "</rule></rules>";
        return test::document(body);
    };
    const struct
    {
        const char *name;
        int subRules;
        bool parsed;
    } rows[] = {
        {"at the limit", KBXMLDocument::MaxSubRuleDepth, true},
        {"one past the limit", KBXMLDocument::MaxSubRuleDepth + 1, false},
        {"18,700 levels", 18700, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray document = nested(row.subRules);
        test::runOnStackOf(1024 * 1024, [&] {
            const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithDocument(document);
            EXPECT_EQ(data->isParsed(), row.parsed);
            EXPECT_EQ(data->searchRules().size(), row.parsed ? 1u : 0u);
        });
    }
    // Deep nesting of other elements is no sub-rule chain: the rules still read.
    QByteArray other = "<rules><rule path=\"/a\"/></rules><domains>";
    for (int i = 0; i < 5000; ++i)
        other += "<x>";
    for (int i = 0; i < 5000; ++i)
        other += "</x>";
    other += "</domains>";
    EXPECT_EQ(KnowledgeBaseData::initWithDocument(test::document(other))->searchRules().size(), 1u);
}

// 263,000 records sharing one file name once overflowed the stack when the model was freed (here
// on a 1 MiB stack, as a worker thread may have).
TEST_F(KnowledgeBaseDataTest, LongChainsOfSameNamedRecordsAreFreedIteratively)
{
    KnowledgeBaseDataPtr data = KnowledgeBaseData::makeEmpty();
    const auto group = KnowledgeRecordGroup::GroupWithDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.example.app")));
    constexpr int count = 300000;
    KnowledgeRecordPtr middle;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<KnowledgeRecord>(group, QStringLiteral("~/f%1/same.plist").arg(i), false, 1);
        if (i == count / 2)
            middle = record;
        data->addRecord(record);
    }
    auto chainLength = [](const KnowledgeRecord *record) {
        int length = 0;
        for (; record; record = record->nextRecord().get())
            ++length;
        return length;
    };
    EXPECT_EQ(chainLength(data->recordsByFileNames().value(QStringLiteral("same.plist")).get()), count);
    test::runOnStackOf(1024 * 1024, [&] { data.reset(); });
    // A record someone still holds keeps the older records behind it.
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(chainLength(middle.get()), count / 2 + 1);
    EXPECT_EQ(middle->path(), at(QStringLiteral("~/f%1/same.plist").arg(count / 2)));
    middle.reset();
}

} // namespace
} // namespace purgo
