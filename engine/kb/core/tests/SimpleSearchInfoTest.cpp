// The simple search of one application's service files.
#include "engine/kb/core/KnowledgeBaseSimpleSearchInfo.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Adds one reader to the root fixture, which turns a search result into plain strings so that a
// whole result can be compared in one expectation.
class SimpleSearchInfoTest : public test::RootFixture
{
protected:
    // Writes each item as its path below the home folder, a colon and its group number. With a
    // home of "/h", the item "/h/Library/Logs/Editor.log" in group 11 becomes
    // "Library/Logs/Editor.log:11". The cut drops the home path and one slash without checking the
    // prefix, so it suits only items below m_home.
    QStringList relatedPaths(const KnowledgeBaseSimpleSearchInfo &info) const
    {
        QStringList paths;
        for (const DepFileItemPtr &item : info.relatedDepItems())
            paths << item->getPath().mid(m_home.size() + 1) + QLatin1Char(':') + QString::number(item->getGroupType());
        // Sorting frees the expectations from the order in which the search found the items.
        paths.sort();
        return paths;
    }
};

// One application is searched through all three ways at once: the folders named by rules, the
// records of its own domain, and its name. The files are laid out so that each way has something
// to find and something to leave alone.
TEST_F(SimpleSearchInfoTest, CollectsByRulesRecordsAndName)
{
    // Two paths are listed under two domains on purpose. "system-shared" is a cache of the editor
    // but also a system file, and "com.example.editor.shared.plist" contains the editor's
    // identifier but is recorded for another application. Both must stay out of the result.
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithDocument(test::document(R"(
      <rules>
        <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="preferences"/></rule>
        <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches" goDeeper="no"/></rule>
        <rule path="~/Library/Containers" deep="2">
          <f deep="1" group="containers"/>
          <f deep="2" name="inner" group="containers"/>
        </rule>
      </rules>
      <domains>
        <d v="com.example.editor">
          <g v="logs"><f>~/Library/Logs/Editor.log</f><f>~/Library/Logs/Gone.log</f></g>
          <g v="cookies"><f hideInRemains="y">~/Library/Caches/com.example.editor.data</f></g>
          <g v="caches"><f>~/Library/Caches/system-shared</f></g>
        </d>
        <d v="com.example.other"><g v="preferences"><f>~/Library/Preferences/com.example.editor.shared.plist</f></g></d>
        <d v="com.example.platform"><g v="system"><f>~/Library/Caches/system-shared</f></g></d>
      </domains>)"));
    ASSERT_TRUE(data->isParsed());
    // The files must exist before the search information is made. "Gone.log" has a record but is
    // not created here, so a record without a file must yield no item.
    touch(QStringLiteral("~/Library/Preferences/com.example.editor.plist"));
    touch(QStringLiteral("~/Library/Preferences/com.example.editor.shared.plist"));
    touch(QStringLiteral("~/Library/Preferences/unrelated.plist"));
    // Creates the folder EDITOR with a file in it. The expected item is the folder itself, since
    // its rule has goDeeper="no".
    touch(QStringLiteral("~/Library/Caches/EDITOR/db"));
    touch(QStringLiteral("~/Library/Caches/com.example.editor.data"));
    touch(QStringLiteral("~/Library/Caches/system-shared"));
    touch(QStringLiteral("~/Library/Containers/com.example.editor/inner"));
    touch(QStringLiteral("~/Library/Logs/Editor.log"));
    const QString app = test::writeBundle(at(QStringLiteral("/Applications")), QStringLiteral("Editor"),
                                          QStringLiteral("com.example.editor"));

    const auto info = KnowledgeBaseSimpleSearchInfo::make(data, platform::Bundle::atPath(app));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bundleName(), QStringLiteral("Editor")) << "without CFBundleExecutable: the folder's name";
    EXPECT_EQ(info->bundleId(), QStringLiteral("com.example.editor"));
    ASSERT_NE(info->domainIdentifier(), nullptr);
    EXPECT_EQ(info->domainIdentifier()->uniqueIdentifier(), QStringLiteral("bi:com.example.editor"));
    // Three rules name three folders. The Logs folder is reached through a record alone and adds
    // no root.
    EXPECT_EQ(info->rootItems().size(), 3);
    // The number is the group the item ended in. "com.example.editor.data" lies where the rule
    // says caches, which is 8 for its neighbour EDITOR, yet it gets 12 because its own record says
    // cookies.
    EXPECT_EQ(relatedPaths(*info), (QStringList{
                                       QStringLiteral("Library/Caches/EDITOR:8"),                  // by name, ignoring case
                                       QStringLiteral("Library/Caches/com.example.editor.data:12"), // its record's group
                                       QStringLiteral("Library/Containers/com.example.editor:9"),   // by identifier; inner not again
                                       QStringLiteral("Library/Logs/Editor.log:11"),               // by record name
                                       QStringLiteral("Library/Preferences/com.example.editor.plist:10"),
                                   }))
        << "another application's file and a system file are known but not taken";
    for (const DepFileItemPtr &item : info->relatedDepItems()) {
        if (item->getPath().endsWith(QLatin1String(".data"))) {
            EXPECT_TRUE(item->hideInRemains()) << "the record's settings apply";
        }
    }
}

// Each row makes an application from an identifier and asks whether one file name belongs to it.
// The document carries no rules or records, so the answer comes from the identifier, the
// executable's name and the bundle's file name.
TEST_F(SimpleSearchInfoTest, NameMatchRules)
{
    const KnowledgeBaseDataPtr empty = KnowledgeBaseData::initWithDocument(test::document(""));
    // The identifier may stand anywhere in the name but its case counts, while the other names
    // must match as a whole. "T-O O.L" is reduced to "TOOL" and equals "Tool", "Toolbox" is longer
    // and fails, and "..." is reduced to nothing, which must not count as a match. The "-Pro" and
    // "-Tri" rows keep an application from taking the files of a sibling whose identifier merely
    // starts with its own.
    const struct
    {
        const char *bundleId;
        const char *name;
        bool expected;
    } rows[] = {
        {"com.example.app", "com.example.app.plist", true},
        {"com.example.app", "prefix-com.example.app-suffix", true},
        {"com.example.app", "COM.EXAMPLE.APP.plist", false},
        {"com.quillory.Purgo", "com.quillory.Purgo-Pro.plist", false},
        {"com.quillory.Purgo-Pro", "com.quillory.Purgo-Pro.plist", true},
        {"com.quillory.Purgo", "com.quillory.Purgo-Tri.plist", false},
        {"com.quillory.Purgo-Tri", "com.quillory.Purgo-Tri.plist", true},
        {"com.example.app", "tool", true},  // the executable's name, ignoring case
        {"com.example.app", "Toolbox", false},
        {"com.example.app", "T-O O.L", true}, // letters and digits only, as the separation compares
        {"com.example.app", "Some", true},    // the bundle's file name
        {"com.example.app", "Some 2", false},
        {"com.example.app", "...", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.bundleId) + " / " + row.name);
        // The bundle is called "Some" and its executable "Tool", so a row shows which of the two
        // names matched. Rows with the same identifier write the same bundle again.
        const QString app = test::writeBundle(m_dir.filePath(QString::fromLatin1(row.bundleId)), QStringLiteral("Some"),
                                              QString::fromLatin1(row.bundleId), QStringLiteral("Tool"));
        const auto info = KnowledgeBaseSimpleSearchInfo::make(empty, platform::Bundle::atPath(app));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->nameMatchesApplication(QString::fromLatin1(row.name)), row.expected);
    }
}

// The file "Editor" has exactly the application's name, so a refusal here comes from the other
// argument and not from the name.
TEST_F(SimpleSearchInfoTest, ParentItemsAreNeverTakenByName)
{
    const KnowledgeBaseDataPtr empty = KnowledgeBaseData::initWithDocument(test::document(""));
    const QString app = test::writeBundle(at(QStringLiteral("/Applications")), QStringLiteral("Editor"), QStringLiteral("com.example.editor"));
    const auto info = KnowledgeBaseSimpleSearchInfo::make(empty, platform::Bundle::atPath(app));
    touch(QStringLiteral("~/Editor"));
    const FileItemPtr file = FileItem::createTreeForPath(at(QStringLiteral("~/Editor")), 0, nullptr);
    const DepFileItemPtr parent = DepFileItem::make(file, 3);
    EXPECT_FALSE(info->addDepItem(DepFileItem::make(file, 3), parent));
    // The typed null selects the overload that takes a parent. Without a parent the name decides,
    // and it matches.
    EXPECT_TRUE(info->addDepItem(DepFileItem::make(file, 3), DepFileItemPtr()));
    // With a domain given, the identifier decides: the same file is refused for another
    // application although its name fits.
    EXPECT_FALSE(info->addDepItem(DepFileItem::make(file, 3), DomainBundleIdentifier::make(QStringLiteral("com.example.other"))));
    EXPECT_TRUE(info->addDepItem(DepFileItem::make(file, 3), DomainBundleIdentifier::make(QStringLiteral("com.example.editor"))));
    EXPECT_FALSE(info->addSystemDepItem(DepFileItem::make(file, 3))) << "an unknown file is not known";
    // Two of the five calls were accepted. Both concern the same file, which shows that the list
    // does not merge repeated items.
    EXPECT_EQ(info->relatedDepItems().size(), 2);
}

// The rules are looked up in the resources of the main bundle, which is pointed at a small one
// written for this test. It starts without a rule file, so the first call gives null.
TEST_F(SimpleSearchInfoTest, NothingWithoutReadableRules)
{
    platform::Bundle::setMainBundlePath(test::writeBundle(m_dir.path(), QStringLiteral("Purgo"), test::kMainAppId));
    const QString app = test::writeBundle(at(QStringLiteral("/Applications")), QStringLiteral("Editor"), QStringLiteral("com.example.editor"));
    EXPECT_EQ(KnowledgeBaseSimpleSearchInfo::generateForBundle(platform::Bundle::atPath(app)), nullptr);
    // Adding the file is enough for the next call to succeed, so an earlier failure is not
    // remembered.
    test::writeFile(m_dir.filePath(QStringLiteral("Purgo.app/Contents/Resources/auth.cer")), test::packed(test::document("<rules/>")));
    EXPECT_NE(KnowledgeBaseSimpleSearchInfo::generateForBundle(platform::Bundle::atPath(app)), nullptr);
    // The main bundle path is shared by the whole process and has to be cleared for the tests that
    // follow.
    platform::Bundle::setMainBundlePath({});
}

} // namespace
} // namespace purgo
